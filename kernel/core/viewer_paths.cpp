// Paths on Linux: the system's bytes are UTF-8.
#include "kernel/core/viewer_launch.h"

#include "gbk.h"

namespace kcore::viewer_launch {

std::optional<NativeText> nativePath(std::string_view pathGb18030) {
    return rozorav::gbk::convert(pathGb18030, "GB18030", "UTF-8");
}

std::string shownPath(const NativeText &path) {
    return rozorav::gbk::convert(path, "UTF-8", "GB18030").value_or(path);
}

} // namespace kcore::viewer_launch
