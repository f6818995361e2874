// What the process was started with, read by the kernel library itself so
// that "open with" needs nothing of the launcher or the boundary.
#pragma once

#include <string>
#include <vector>

namespace kcore {

// The arguments after the program's own name, each as a path in GB18030 (the
// bytes as given when they are not UTF-8), in order. The launcher answers its
// few options itself, so every argument names a file but the first "--",
// which ends those options ("--" after it is a file's name).
std::vector<std::string> filesNamedOnCommandLine();

// Linux: the same split of a NUL-separated argument block as
// /proc/self/cmdline holds.
std::vector<std::string> filesNamedIn(const std::string &argumentBlock);

} // namespace kcore
