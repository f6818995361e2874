/*
 * Resolves GB18030 names to absolute UTF-16 paths and splits them into a folder and a name.
 */
#include "kernel/win32/win_path_parts.h"

#include "wide_text.h"

#include <windows.h>

namespace kcore {

std::optional<std::wstring> absolutePath(std::string_view gb18030) {
    const auto wide = rozorav::wide::pathToWide(gb18030);
    if (!wide || wide->empty())
        return std::nullopt;
    // With a zero size, the call returns the length needed including the terminator. A second
    // result at or above n means the buffer came up short, and any failure falls back to the
    // unresolved name.
    const DWORD n = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return wide;
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(wide->c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n)
        return wide;
    full.resize(written);
    return full;
}

PathParts partsOf(const std::wstring &absolute) {
    const size_t slash = absolute.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {L"", absolute};
    // Examples: "C:\a" gives the folder "C:\", "\a" gives "\", and "C:\x\a" gives "C:\x".
    const bool root = slash == 0 || (slash == 2 && absolute[1] == L':');
    return {absolute.substr(0, root ? slash + 1 : slash), absolute.substr(slash + 1)};
}

} // namespace kcore
