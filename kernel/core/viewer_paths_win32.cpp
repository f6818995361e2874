// Paths on Windows: UTF-16.
#include "kernel/core/viewer_launch.h"

#include "wide_text.h"

namespace kcore::viewer_launch {

std::optional<NativeText> nativePath(std::string_view pathGb18030) {
    return rozorav::wide::pathToWide(pathGb18030);
}

// When the wide path cannot be turned back into bytes, the message names a fixed program file name
// instead.
std::string shownPath(const NativeText &path) {
    return rozorav::wide::pathFromWide(path).value_or("rozorav-view.exe");
}

} // namespace kcore::viewer_launch
