// Starting the viewer program, rozorav-view, on one file: the view command's
// work, apart from the command so that a test can name another program.
#pragma once

#include "runtime/viewer_start/viewer_process.h"

#include <optional>
#include <string>
#include <string_view>

namespace kcore::viewer_launch {

using rozorav::viewer_start::NativeText;

// Starts the viewer on the file at `pathGb18030` without waiting for it.
// Nullopt when it started, else the reason (GBK), naming the program.
std::optional<std::string> startOn(std::string_view pathGb18030);

// For tests: `program` is started in the viewer's place (with the same
// arguments); nullopt goes back to the viewer beside the running program.
void useProgram(std::optional<NativeText> program);

// The system's form of a path held as GB18030; nullopt when the bytes are
// not GB18030 (viewer_paths*.cpp, one per system).
std::optional<NativeText> nativePath(std::string_view pathGb18030);
// A system path as the window shows it in a message (GBK or GB18030 bytes).
std::string shownPath(const NativeText &path);

} // namespace kcore::viewer_launch
