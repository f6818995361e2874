// Reading and writing a user's file whole. Paths are GBK texts.
#pragma once

#include "kcore_abi.h"

#include <string>

namespace kcore {

struct FileResult {
    kc_buffer *buffer = nullptr; // read: the content (null for an empty file)
    bool ok = false;
    std::string reason;          // GBK, when !ok
};

// Reads a regular file whole. Fails on a missing file, a folder, a file that
// is not a regular file, no permission, or a file too large to hold in memory.
FileResult readWholeFile(const char *gbkPath);

// Replaces the file with exactly these bytes, atomically: a failure leaves the
// earlier file as it was.
FileResult writeWholeFile(const char *gbkPath, const kc_buffer *content);

} // namespace kcore
