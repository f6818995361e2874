/*
 * Starts the viewer detached on one file, turning each failure into a reason text. A program set
 * with useProgram, held in a function-local static, replaces the viewer found beside the running
 * program.
 */
#include "kernel/core/viewer_launch.h"

#include "kernel/core/file_io.h"

#include <cerrno>

namespace kcore::viewer_launch {
namespace {

std::optional<NativeText> &programInstead() {
    static std::optional<NativeText> program;
    return program;
}

} // namespace

void useProgram(std::optional<NativeText> program) {
    programInstead() = std::move(program);
}

std::optional<std::string> startOn(std::string_view pathGb18030) {
    const NativeText program =
        programInstead() ? *programInstead() : rozorav::viewer_start::viewerBesideProgram();
    // An empty program name and a path that is not GB18030 both give the ENOENT reason.
    if (program.empty())
        return reasonFor(ENOENT);
    const std::optional<NativeText> file = nativePath(pathGb18030);
    if (!file)
        return reasonFor(ENOENT);
    if (const int error = rozorav::viewer_start::startDetached(program, {*file}))
        return shownPath(program) + ": " + reasonFor(error);
    return std::nullopt;
}

} // namespace kcore::viewer_launch
