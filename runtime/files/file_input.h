// Reading a user's file whose reported size may not be its content: special
// files (pipes, devices) have no size, and files of the kernel's pseudo file
// systems (/proc, /sys) report 0 or a page whatever they hold.
#pragma once

#include "file_output.h"

#include <cstdint>
#include <sys/stat.h>
#include <vector>

namespace rozorav::files {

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
