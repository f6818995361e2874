// The parts of a path, by the rules of either system, so that a path written
// on one can be taken apart on the other (and tested on both). Paths are the
// file system's bytes: UTF-8 on Windows, any bytes on Linux; neither holds a
// separator byte inside a character, as GBK would.
#pragma once

#include <string>
#include <string_view>

namespace rozorav::jobs {

enum class PathStyle {
    posix,   // '/' ends a folder's name
    windows, // '/', '\' and the colon of a drive ("C:photo.jpg") do
};

#ifdef _WIN32
inline constexpr PathStyle nativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle nativePathStyle = PathStyle::posix;
#endif

// The characters that end a folder's name under `style`.
std::string_view pathSeparators(PathStyle style = nativePathStyle);

// What follows the last separator: "photo.jpg" of "/a/b/photo.jpg"; all of a
// bare name; "" for a path that ends in a separator.
std::string_view baseName(std::string_view path, PathStyle style = nativePathStyle);

// The folder part with its separator: "/a/b/" of "/a/b/photo.jpg"; "" for a
// bare name.
std::string_view folderOf(std::string_view path, PathStyle style = nativePathStyle);

} // namespace rozorav::jobs
