// Reading and writing a user's file whole. Paths are GBK texts.
#pragma once

#include "kcore_abi.h"

#include <optional>
#include <string>

namespace kcore {

struct FileResult {
    kc_buffer *buffer = nullptr; // read: the content (null for an empty file)
    bool ok = false;
    std::string reason; // GBK, when !ok
};

// The reason (GBK) for the errno value `error`: the kernel's own words for the
// failures a user meets, the system's for the others.
std::string reasonFor(int error);

// Reads a regular file whole. Fails on a missing file, a folder, a file that
// is not a regular file, no permission, or a file too large to hold in memory.
FileResult readWholeFile(const char *gbkPath);

// Writes the file with exactly these bytes through the file-output piece shared
// with the command-line tool: atomically, flushed to the disk with its folder.
// A failure carries its reason and leaves the earlier file as it was (a failed
// flush of the content included); only when the folder cannot be flushed is
// the new file already in place, and the reason says so. A symbolic link at the path is replaced by
// the file, never written through; a folder, device node, FIFO or socket there is refused. A
// replaced regular file keeps its permission bits; a new file gets 0666 masked
// by the umask.
FileResult writeWholeFile(const char *gbkPath, const kc_buffer *content);

// Where the symbolic link at the path points (GBK, or the link's own bytes when
// they are not text); nullopt when the path is not a symbolic link. Lets the
// question before saving say "the target is a link to X".
std::optional<std::string> symlinkTargetOf(const char *gbkPath);

} // namespace kcore
