/*
 * Converts text between encodings by mapping each iconv-style name to one of three known
 * encodings, decoding the input to a wide string with that encoding's helper, then encoding the
 * wide string into the target. An unknown name on either side, or a failure in either step, gives
 * nullopt. The GBK and UTF-8 helpers share a code-page argument, while GB18030 goes through the
 * path helpers. The locale functions are the UTF-8 functions under another name.
 */
#include "gbk.h"

#include "wide_text.h"

#include <algorithm>
#include <cctype>

// Every conversion goes through UTF-16 with the program's own code pages; the
// user's locale on Windows is taken to be UTF-8 (the console and files of the
// command-line tool are read and written as UTF-8).
namespace rozorav::gbk {

namespace {

enum class Encoding { Gbk, Utf8, Gb18030 };

// Case-insensitive and exact in length, so "gbk" matches "GBK" but "GBK2" does not. The unsigned
// char cast keeps toupper defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// A null name compares as empty, matches nothing and so yields nullopt. "CP936" is accepted as
// another name for GBK.
std::optional<Encoding> encodingNamed(const char *name) {
    const std::string_view n = name ? name : "";
    if (sameName(n, "GBK") || sameName(n, "CP936"))
        return Encoding::Gbk;
    if (sameName(n, "UTF-8") || sameName(n, "UTF8"))
        return Encoding::Utf8;
    if (sameName(n, "GB18030"))
        return Encoding::Gb18030;
    return std::nullopt;
}

std::optional<std::wstring> decode(std::string_view bytes, Encoding from) {
    switch (from) {
    case Encoding::Gbk:
        return wide::toWide(bytes, wide::kGbk);
    case Encoding::Utf8:
        return wide::toWide(bytes, wide::kUtf8);
    case Encoding::Gb18030:
        return wide::pathToWide(bytes);
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

std::optional<std::string> encode(std::wstring_view text, Encoding to) {
    switch (to) {
    case Encoding::Gbk:
        return wide::fromWide(text, wide::kGbk);
    case Encoding::Utf8:
        return wide::fromWide(text, wide::kUtf8);
    case Encoding::Gb18030:
        return wide::pathFromWide(text);
    }
    return std::nullopt;
}

} // namespace

// Both names are checked before any byte is decoded, so an unknown target never costs a decode.
std::optional<std::string> convert(std::string_view input, const char *from, const char *to) {
    const auto source = encodingNamed(from);
    const auto target = encodingNamed(to);
    if (!source || !target)
        return std::nullopt;
    const auto text = decode(input, *source);
    if (!text)
        return std::nullopt;
    return encode(*text, *target);
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    return convert(utf8, "UTF-8", "GBK");
}

std::optional<std::string> toUtf8(std::string_view gbkBytes) {
    return convert(gbkBytes, "GBK", "UTF-8");
}

// Identical to fromUtf8, because the locale here is taken to be UTF-8.
std::optional<std::string> fromLocale(std::string_view text) {
    return fromUtf8(text);
}

std::optional<std::string> toLocale(std::string_view gbkBytes) {
    return toUtf8(gbkBytes);
}

} // namespace rozorav::gbk
