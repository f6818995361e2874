#include "wide_text.h"

#include <windows.h>

#include <climits>

namespace rozorav::wide {

std::optional<std::wstring> toWide(std::string_view bytes, unsigned codePage) {
    if (bytes.empty())
        return std::wstring();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int inLength = static_cast<int>(bytes.size());
    // MB_ERR_INVALID_CHARS makes an undefined sequence an error instead of U+FFFD.
    const int n =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, out.data(),
                            n) != n)
        return std::nullopt;
    return out;
}

std::optional<std::string> fromWide(std::wstring_view text, unsigned codePage) {
    if (text.empty())
        return std::string();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int inLength = static_cast<int>(text.size());
    // UTF-8 holds every character: only invalid UTF-16 fails, and it takes
    // no default-character arguments.
    const bool holdsAll = codePage == kUtf8;
    const DWORD flags = holdsAll ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *usedDefaultOut = holdsAll ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(codePage, flags, text.data(), inLength, nullptr, 0, nullptr,
                                      usedDefaultOut);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), inLength, out.data(), n, nullptr,
                            usedDefaultOut) != n ||
        usedDefault)
        return std::nullopt;
    return out;
}

} // namespace rozorav::wide

// GBK's characters only, until the full GB18030 conversion takes its place.
namespace rozorav::wide {

std::optional<std::wstring> pathToWide(std::string_view gb18030) {
    return toWide(gb18030, kGbk);
}

std::optional<std::string> pathFromWide(std::wstring_view path) {
    return fromWide(path, kGbk);
}

} // namespace rozorav::wide
