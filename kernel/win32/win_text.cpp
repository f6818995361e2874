/*
 * Converts between the program's GBK or GB18030 bytes and the UTF-16 that Windows calls take.
 */
#include "kernel/win32/win_text.h"

#include "wide_text.h"

namespace kcore {

std::wstring fromGbk(std::string_view gbk) {
    // Tries GB18030 first, then UTF-8. Failing both, each ASCII byte is kept and every other byte
    // shows as one U+FFFD.
    if (auto wide = rozorav::wide::pathToWide(gbk))
        return *wide;
    if (auto wide = rozorav::wide::toWide(gbk, rozorav::wide::kUtf8))
        return *wide;
    // Neither encoding: keep what is plain ASCII readable.
    std::wstring shown;
    for (unsigned char c : gbk)
        shown += c < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD';
    return shown;
}

std::optional<std::string> toGbk(std::wstring_view text) {
    return rozorav::wide::fromWide(text, rozorav::wide::kGbk);
}

std::string toGb18030(std::wstring_view path) {
    return rozorav::wide::pathFromWide(path).value_or(std::string());
}

} // namespace kcore
