// GB18030, the encoding of file names inside the program, in the program's own
// code, so that it is the same wherever the system lacks it (Windows under
// Wine has no code page 54936). Its tables come from glibc's converter, so the
// bytes are those Linux gives: GBK's own two-byte codes for GBK's characters
// (but A2 E3 for the euro sign, which GBK writes 80), four-byte codes for the
// rest of the BMP and linear four-byte codes from 90 30 81 30 beyond it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rozorav::gb18030 {

// GB18030 bytes to Unicode code points; nullopt for a byte sequence that is
// not a defined code (a lone 0x80 or 0xFF, a truncated code, an unused one).
std::optional<std::u32string> decode(std::string_view bytes);

// Code points to GB18030; nullopt for a surrogate, a value past U+10FFFF or
// one of the few private-use code points that GB18030 gave up for characters.
std::optional<std::string> encode(std::u32string_view codePoints);

} // namespace rozorav::gb18030
