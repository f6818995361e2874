// Which protected files the viewer goes through: those of the first given
// file's folder, and the given files themselves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rozorav::viewer {

struct FileList {
    std::vector<std::string> paths; // sorted by file name, then by path
    size_t first = 0;               // the index of the first file given
};

// The files named by the viewer's arguments (the program's name left out):
// all of them, but for a first "--", with which `rozorav --view` and the
// window mark where the files begin. The viewer has no options, so any other
// argument, "--" or "-x" included, is a file's name.
std::vector<std::string> filesGiven(std::vector<std::string> arguments);

// True when `name` ends with ".rzv" in any case.
bool hasProtectedExtension(const std::string &name);

// The regular files whose name ends with ".rzv" (in any case) in the folder of
// `given[0]`, and every file of `given` whatever its name or folder, each
// once, sorted by file name (byte order), then by whole path. Paths are as
// the file system takes them (UTF-8 on Windows). An unreadable folder gives
// the given files only. `given` must not be empty.
FileList protectedFilesBeside(const std::vector<std::string> &given);

} // namespace rozorav::viewer
