// Windows only: texts between the program's byte encodings and the UTF-16
// that Windows' own calls take. Never replaces a character silently: a byte
// sequence the code page does not define, or a character it cannot hold,
// makes the conversion fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rozorav::wide {

// The code pages the program speaks.
inline constexpr unsigned kGbk = 936; // texts and passwords
inline constexpr unsigned kUtf8 = 65001;

// True when `text` holds a private-use character (U+E000..U+F8FF): code page
// 936 maps GBK's user-defined areas to them, glibc's GBK defines none, so
// every conversion to or from GBK refuses them.
bool holdsPrivateUse(std::wstring_view text);

// Bytes in `codePage` to UTF-16; nullopt when they are not valid in it.
std::optional<std::wstring> toWide(std::string_view bytes, unsigned codePage);

// UTF-16 to bytes in `codePage`; nullopt when the input is not valid UTF-16
// or holds a character the code page cannot encode.
std::optional<std::string> fromWide(std::wstring_view text, unsigned codePage);

// File names: the program holds them as GB18030 bytes, which hold every
// character and give GBK's own bytes for GBK's characters. (Wine has no code
// page 54936, so this conversion is the program's own.) Nullopt for bytes
// that are not GB18030, or UTF-16 that is not valid.
std::optional<std::wstring> pathToWide(std::string_view gb18030);
std::optional<std::string> pathFromWide(std::wstring_view path);

} // namespace rozorav::wide
