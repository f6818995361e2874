// The files that a --each run works on, from the operands the user gave: a
// file stays as it is; a folder gives its files; on Windows, where the shell
// leaves them to the program, * and ? in a name's last part match files.
#pragma once

#include "job_messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace rozorav::cli {

using namespace rozorav::jobs;

struct EachRequest {
    Language language = Language::english;
    bool protecting = true;
    bool recursive = false; // a folder's subfolders too
};

// A folder gives its regular files (and links to regular files) in byte order
// of their names: for protect, all but the *.rzv ones, which are protected
// already; for restore, only those. Subfolders come in with `recursive`,
// where a link to a folder is never followed, so that no walk can loop; other
// kinds of file (FIFOs, devices, sockets) are left out. Anything else that
// is named (a file, a missing name) is kept as given: its own failure is
// reported when it is worked on. A folder that gives nothing is noted on
// standard error. Throws JobError (file status) when a folder cannot be read
// or, on Windows, a pattern matches nothing.
std::vector<std::string> filesForEach(const EachRequest &request,
                                      const std::vector<std::string> &operands);

// True when `operand` holds a pattern for expandPattern(): on Windows, * or
// ? in its last part (characters that no Windows file name holds); never on
// POSIX, where the shell expands patterns and a name may hold either.
bool holdsPattern(std::string_view operand);

// The names that `pattern` matches in its folder, sorted, each with the
// pattern's folder part before it; folders among them only when
// `withFolders`. Empty when nothing matches. Windows only.
std::vector<std::string> expandPattern(const std::string &pattern, bool withFolders);

} // namespace rozorav::cli
