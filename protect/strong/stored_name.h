// Turns the name stored in a sealed file into a name that is safe to create
// beside the input: a stored name is never trusted as a path.
#pragma once

#include <string>
#include <string_view>

namespace rozorav::protect::strong {

// The name to offer for a restored file. 'stored' is used when, after taking
// only what follows its last '/' or '\', it is valid UTF-8 of 1 to 255 bytes
// with no control character (U+0000..U+001F, U+007F) and is neither "." nor
// "..". Otherwise the base name of 'inputPath' without its last suffix
// (".rzv" of "photo.jpg.rzv"), under the same rules; and when that is not
// usable either, "restored".
std::string usableStoredName(std::string_view stored, std::string_view inputPath);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool validUtf8(std::string_view text);

} // namespace rozorav::protect::strong
