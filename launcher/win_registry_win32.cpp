/*
 * Reads text values under the current user's registry hive, behind an integer KeyHandle in which
 * -1 means no open key. openUserKey converts the sub-key name from wide::kGbk and opens it with
 * read rights only. queryTextValue reads a string value as UTF-16 and converts it with
 * wide::pathFromWide into the caller's PathBuffer. closeKey releases the handle. statusOf folds
 * registry codes into RegStatus.
 */
#include "win_layer.h"

#include "wide_text.h"

#include <windows.h>

namespace rozorav::win {

namespace {

RegStatus statusOf(LSTATUS error) {
    if (error == ERROR_SUCCESS)
        return RegStatus::success;
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RegStatus::notFound
                                                                          : RegStatus::failed;
}

HKEY handleOf(KeyHandle key) {
    return reinterpret_cast<HKEY>(key);
}

// The value's UTF-16 text without its terminating zero.
RegStatus readWideValue(HKEY key, const std::wstring &name, std::wstring &text) {
    // The value may change between asking its size and reading it: ask again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Each round first asks the size, then reads. ERROR_MORE_DATA means the value grew in
        // between, so the round starts over; after four such rounds the read fails.
        DWORD bytes = 0;
        LSTATUS error =
            RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
        if (error != ERROR_SUCCESS)
            return statusOf(error);
        // One spare character beyond the reported size: a reported 6 bytes gives 4 characters.
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        error =
            RegGetValueW(key, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes);
        if (error == ERROR_MORE_DATA)
            continue;
        if (error != ERROR_SUCCESS)
            return statusOf(error);
        // RegGetValueW ends the text with a zero, which it counts.
        buffer.resize(bytes / sizeof(wchar_t));
        // Strips every trailing zero: 6 bytes read become 3 characters, then 2.
        while (!buffer.empty() && buffer.back() == L'\0')
            buffer.pop_back();
        text = std::move(buffer);
        return RegStatus::success;
    }
    return RegStatus::failed;
}

} // namespace

RegStatus openUserKey(const char *subKey, std::uint32_t access, KeyHandle &key) {
    key = -1;
    // Any access bit outside keyRead fails before the registry is opened.
    if ((access & ~keyRead) != 0)
        return RegStatus::failed;
    const std::optional<std::wstring> wideKey = wide::toWide(subKey, wide::kGbk);
    if (!wideKey)
        return RegStatus::notFound;
    HKEY opened = nullptr;
    const LSTATUS error = RegOpenKeyExW(HKEY_CURRENT_USER, wideKey->c_str(), 0, access, &opened);
    if (error != ERROR_SUCCESS)
        return statusOf(error);
    key = reinterpret_cast<KeyHandle>(opened);
    return RegStatus::success;
}

RegStatus queryTextValue(KeyHandle key, const char *name, PathBuffer &data, std::uint32_t &size) {
    if (key == -1)
        return RegStatus::notFound;
    const std::optional<std::wstring> wideName = wide::toWide(name, wide::kGbk);
    if (!wideName)
        return RegStatus::notFound;
    std::wstring text;
    const RegStatus read = readWideValue(handleOf(key), *wideName, text);
    if (read != RegStatus::success)
        return read;
    std::optional<std::string> value = wide::pathFromWide(text);
    if (!value)
        return RegStatus::failed;
    // On entry, size is the capacity. On return, size is the bytes needed, counting a zero
    // terminator. For example, a 4-character value needs 5, so size 4 gives moreData with size set
    // to 5 and data untouched.
    const std::uint64_t needed = std::uint64_t(value->size()) + 1;
    const bool fits = needed <= size;
    size = needed > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(needed);
    if (!fits)
        return RegStatus::moreData;
    data = std::move(*value);
    return RegStatus::success;
}

void closeKey(KeyHandle key) {
    if (key != -1)
        RegCloseKey(handleOf(key));
}

} // namespace rozorav::win
