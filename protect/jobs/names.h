// The names a job gives its outputs: one rule each, for the window, the drop
// batch and the command-line tool alike. Paths are the file system's bytes
// (UTF-8 on Windows); a stored name is UTF-8.
#pragma once

#include "path_parts.h"

#include <string>
#include <string_view>

namespace rozorav::jobs {

// The suffix of a protected file.
inline constexpr std::string_view protectedSuffix = ".rzv";

// Where a picture is protected to, whatever the format: "photo.png.rzv" beside
// "photo.png". Never the picture's own name.
std::string protectedPath(std::string_view picturePath);

// Where a legacy file is restored to when no one chooses: its path without
// ".rzv", or with ".restored" added when its name has no such suffix (or is
// nothing but ".rzv"). Never the protected file's own name.
std::string legacyRestoredPath(std::string_view protectedPath,
                               PathStyle style = nativePathStyle);

// The name a strong file stores for `picturePath`: its last part only, so
// that no folder travels inside the file.
std::string_view storedNameFor(std::string_view picturePath, PathStyle style = nativePathStyle);

// A name, made from `stored` (as read from a file, never trusted), that is
// safe to create on a system of `style`: only its last part; valid UTF-8 of
// 1 to 255 bytes without control characters or characters that reorder how
// text is shown (U+200E, U+200F, U+061C, U+202A..U+202E, U+2066..U+2069); on
// Windows also without <>:"/\|?*, a trailing dot or space, or a device name
// (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, with or without a suffix).
// When `stored` fails, the base name of `inputPath` without its last suffix
// under the same rules; when that fails too, "restored".
std::string safeRestoredName(std::string_view stored, std::string_view inputPath,
                             PathStyle style = nativePathStyle);

// Where a strong file is restored to when no one chooses: beside it, under
// safeRestoredName().
std::string strongRestoredPath(std::string_view protectedPath, std::string_view stored,
                               PathStyle style = nativePathStyle);

} // namespace rozorav::jobs
