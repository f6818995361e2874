/*
 * Reads a descriptor to end of file onto the tail of a vector, keeping any bytes already there. It
 * fails with EFBIG once more than 'limit' new bytes arrive.
 */
#include "file_input.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace rozorav::files {

Outcome readToEnd(int fd, uint64_t limit, std::vector<uint8_t> &out) {
    constexpr uint64_t kStep = 64 * 1024;
    const size_t start = out.size();
    for (;;) {
        // One byte past the limit tells "too large" without reading on.
        const uint64_t room = limit + 1 - (out.size() - start);
        const size_t want = static_cast<size_t>(std::min(kStep, room));
        // Capacity at least doubles, but never past start+limit+1, the most the loop can hold.
        // With limit 100, the 101st byte brings EFBIG.
        if (out.capacity() - out.size() < want)
            out.reserve(static_cast<size_t>(std::min<uint64_t>(
                std::max<uint64_t>(out.capacity() * 2, out.size() + want), start + limit + 1)));
        out.resize(out.size() + want);
        const ssize_t n = read(fd, out.data() + out.size() - want, want);
        // Saved at once, since the resize below could change errno.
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

} // namespace rozorav::files
