#include "wide_text.h"

#include "gb18030.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace rozorav::wide {

// Windows' code page 936 also maps GBK's user-defined areas (AA A1-AF FE,
// F8 A1-FE FE, A1 40-A7 A0, and the byte FF) to private-use characters;
// glibc's GBK defines none of them. Refusing them keeps the bytes the Linux
// program would accept or give.
bool holdsPrivateUse(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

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
    if (codePage == kGbk && holdsPrivateUse(out))
        return std::nullopt;
    return out;
}

std::optional<std::string> fromWide(std::wstring_view text, unsigned codePage) {
    if (text.empty())
        return std::string();
    if (text.size() > INT_MAX)
        return std::nullopt;
    if (codePage == kGbk && holdsPrivateUse(text))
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

namespace rozorav::wide {

namespace {

// UTF-16 to code points; nullopt for a surrogate without its partner.
std::optional<std::u32string> codePointsOf(std::wstring_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit < 0xD800 || unit > 0xDBFF) {
            out += unit;
            continue;
        }
        const char32_t low = i + 1 < text.size() ? static_cast<char16_t>(text[i + 1]) : 0;
        if (low < 0xDC00 || low > 0xDFFF)
            return std::nullopt;
        out += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
    }
    return out;
}

std::wstring utf16Of(std::u32string_view codePoints) {
    std::wstring out;
    out.reserve(codePoints.size());
    for (const char32_t c : codePoints) {
        if (c < 0x10000) {
            out += static_cast<wchar_t>(c);
        } else {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

} // namespace

std::optional<std::wstring> pathToWide(std::string_view gb18030) {
    const auto codePoints = gb18030::decode(gb18030);
    if (!codePoints)
        return std::nullopt;
    return utf16Of(*codePoints);
}

std::optional<std::string> pathFromWide(std::wstring_view path) {
    const auto codePoints = codePointsOf(path);
    if (!codePoints)
        return std::nullopt;
    return gb18030::encode(*codePoints);
}

} // namespace rozorav::wide
