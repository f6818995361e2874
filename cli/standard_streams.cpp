/*
 * Wraps descriptors 0 and 1 in the byte-stream interfaces, with per-system read, write and seek
 * wrappers. Reads retry on EINTR and return a partial count; writes loop until every byte is out
 * or a failure throws.
 */
#include "standard_streams.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace rozorav::cli {

namespace {

#ifdef _WIN32
// The C runtime's calls take at most an unsigned int of bytes.
int readSome(int fd, void *into, size_t size) {
    // Caps a request at 2^30 bytes. A shorter count is an ordinary partial result that callers
    // already handle.
    return _read(fd, into, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}
int writeSome(int fd, const void *from, size_t size) {
    return _write(fd, from, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}
long long positionOf(int fd) {
    return _lseeki64(fd, 0, SEEK_CUR);
}
#else
ssize_t readSome(int fd, void *into, size_t size) {
    return ::read(fd, into, size);
}
ssize_t writeSome(int fd, const void *from, size_t size) {
    return ::write(fd, from, size);
}
long long positionOf(int fd) {
    return lseek(fd, 0, SEEK_CUR);
}
#endif

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

} // namespace

StandardInput::StandardInput() {
    struct stat info {};
    // The size is taken only for a regular file and only from the current offset on, so input
    // already partly read reports just the bytes still to come.
    if (fstat(kStandardInput, &info) == 0 && S_ISREG(info.st_mode)) {
        const long long at = positionOf(kStandardInput);
        if (at >= 0 && at <= info.st_size)
            size_ = static_cast<uint64_t>(info.st_size - at);
    }
}

std::optional<size_t> StandardInput::read(std::span<uint8_t> into) {
    for (;;) {
        const auto n = readSome(kStandardInput, into.data(), into.size());
        if (n >= 0)
            return static_cast<size_t>(n);
        // A count of 0 means end of input; any error other than EINTR is returned as nullopt.
        if (errno != EINTR)
            return std::nullopt;
    }
}

void StandardOutput::write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto n = writeSome(kStandardOutput, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write is reported as EIO, since retrying it could loop forever.
        if (n <= 0)
            throw JobError{exitFile, message(language_, Text::cannotWrite,
                                             {message(language_, Text::standardOutput),
                                              cause(language_, n < 0 ? errno : EIO)})};
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
}

} // namespace rozorav::cli
