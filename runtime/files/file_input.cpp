/*
 * POSIX versions of opening a user's file, judging whether its reported size is its length, and
 * comparing two fstat results.
 */
#include "file_input.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace rozorav::files {

int openForReading(const std::string &utf8Path, bool waitForWriter) {
    // O_NONBLOCK is added only when the caller does not wait for a FIFO's writer.
    return ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | (waitForWriter ? 0 : O_NONBLOCK));
}

bool sizeIsReliable(int fd, const struct stat &info) {
    if (!S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    struct statfs system {};
    // When fstatfs fails, the file is taken as reliable, since it is already known to be regular
    // with a positive size.
    if (fstatfs(fd, &system) != 0)
        return true;
    switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
        return false;
    default:
        return true;
    }
}

bool sameVersion(const struct stat &before, const struct stat &after) {
    // Nanoseconds are compared as well as seconds, so a rewrite within the same second still shows
    // as a change.
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace rozorav::files
