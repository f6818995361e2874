// Conversion between GBK, the encoding of every text inside the program, and
// UTF-8 or the user's locale at the edges. Never replaces a character silently:
// a character that the target encoding cannot hold makes the conversion fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rozorav::gbk {

// UTF-8 to GBK; nullopt when the input is not valid UTF-8 or holds a character
// that GBK cannot encode.
std::optional<std::string> fromUtf8(std::string_view utf8);

// GBK to UTF-8; nullopt when the input is not valid GBK.
std::optional<std::string> toUtf8(std::string_view gbkBytes);

// Text in the encoding of the current C locale (LC_CTYPE, as set by
// setlocale) to GBK; nullopt as for fromUtf8.
std::optional<std::string> fromLocale(std::string_view text);

// GBK to the current locale's encoding; nullopt when it cannot hold the text.
std::optional<std::string> toLocale(std::string_view gbkBytes);

// Converts between two iconv encodings, failing on any unconvertible or
// invalid sequence.
std::optional<std::string> convert(std::string_view input, const char *from, const char *to);

} // namespace rozorav::gbk
