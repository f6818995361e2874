#include "file_input.h"

#include <algorithm>
#include <cerrno>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace rozorav::files {

bool sizeIsReliable(int fd, const struct stat &info) {
    if (!S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    struct statfs system {};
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

Outcome readToEnd(int fd, uint64_t limit, std::vector<uint8_t> &out) {
    constexpr uint64_t kStep = 64 * 1024;
    const size_t start = out.size();
    for (;;) {
        // One byte past the limit tells "too large" without reading on.
        const uint64_t room = limit + 1 - (out.size() - start);
        const size_t want = static_cast<size_t>(std::min(kStep, room));
        if (out.capacity() - out.size() < want)
            out.reserve(static_cast<size_t>(std::min<uint64_t>(
                std::max<uint64_t>(out.capacity() * 2, out.size() + want), start + limit + 1)));
        out.resize(out.size() + want);
        const ssize_t n = read(fd, out.data() + out.size() - want, want);
        const int error = errno;
        out.resize(out.size() - want + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0)
            return {Failure::system, error};
        if (n == 0)
            return {};
        if (out.size() - start > limit)
            return {Failure::system, EFBIG};
    }
}

bool sameVersion(const struct stat &before, const struct stat &after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace rozorav::files
