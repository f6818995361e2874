// Reading a user's file whose reported size may not be its content: special
// files (pipes, devices) have no size, and files of the kernel's pseudo file
// systems (/proc, /sys) report 0 or a page whatever they hold.
#pragma once

#include "file_output.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace rozorav::files {

// Opens the existing file at `utf8Path` for reading, in binary: a C runtime
// descriptor, or -1 with errno set. The one opening of a user's file for
// reading, for the window and the tool alike. Without `waitForWriter`, a FIFO
// with no writer yet opens at once instead of waiting (its reads then do not
// wait either): for callers that look at what was opened before they read.
int openForReading(const std::string &utf8Path, bool waitForWriter = true);

// Whether 'info' (the fstat of 'fd') gives the content's length: a regular file
// with a size above 0 outside the kernel's pseudo file systems.
bool sizeIsReliable(int fd, const struct stat &info);

// Appends what 'fd' holds from its position to its end to 'out', never holding
// more than 'limit' + 1 of its bytes. Failure::system with EFBIG when that is
// more than 'limit' bytes, with the read's errno when a read fails.
Outcome readToEnd(int fd, uint64_t limit, std::vector<uint8_t> &out);

// Whether two fstat results of one regular file show the same content: same
// size and modification time.
bool sameVersion(const struct stat &before, const struct stat &after);

} // namespace rozorav::files
