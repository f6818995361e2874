/*
 * Splits a path at its last separator, where Windows style also counts the drive colon:
 * "C:photo.jpg" gives folder "C:" and base "photo.jpg". folderOf followed by baseName always
 * rebuilds the whole path.
 */
#include "path_parts.h"

namespace rozorav::jobs {

std::string_view pathSeparators(PathStyle style) {
    return style == PathStyle::windows ? std::string_view("/\\:") : std::string_view("/");
}

std::string_view baseName(std::string_view path, PathStyle style) {
    const size_t cut = path.find_last_of(pathSeparators(style));
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view folderOf(std::string_view path, PathStyle style) {
    const size_t cut = path.find_last_of(pathSeparators(style));
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

} // namespace rozorav::jobs
