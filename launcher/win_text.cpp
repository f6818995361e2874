/*
 * Treats a PathBuffer as zero-terminated: appendText first cuts it at its first zero, then
 * appends.
 */
#include "win_layer.h"

#include <cstring>

namespace rozorav::win {

PathBuffer &appendText(PathBuffer &path, std::string_view text) {
    path.resize(textLength(path));
    path.append(text);
    return path;
}

std::size_t textLength(const PathBuffer &text) {
    return std::strlen(text.c_str());
}

} // namespace rozorav::win
