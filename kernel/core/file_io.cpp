/*
 * Reads and writes a user's whole file from a GBK path, converting the path to UTF-8 first and
 * turning every failure into a GBK reason text. Reading opens through the shared file input,
 * requires a regular file and enough available memory, then fills one new buffer in chunks.
 * Writing goes through an AtomicFile that is opened, written and committed in that order, stopping
 * at the first failure. Common errno values map to the kernel's own texts; others use the system
 * message.
 */
#include "kernel/core/file_io.h"
#include "kernel/core/kernel_texts.h"

#include "file_input.h"
#include "file_output.h"
#include "gbk.h"
#include "kernel/core/blocks.h"
#include "kernel/core/file_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kcore {

std::string reasonFor(int error) {
    switch (error) {
    case ENOENT:
        return std::string(kernelText(KernelText::FileMissing));
    case EACCES:
    case EPERM:
        return std::string(kernelText(KernelText::NoPermission));
    case EISDIR:
        return std::string(kernelText(KernelText::IsAFolder));
    case ENOMEM:
    case EFBIG:
        return std::string(kernelText(KernelText::TooLargeForMemory));
    case ENOSPC:
        return std::string(kernelText(KernelText::DiskFull));
    case EROFS:
        return std::string(kernelText(KernelText::ReadOnlyDisk));
    default:
        // The strerror text is converted from UTF-8 to GBK; if that fails, the reason is the
        // literal "error".
        return rozorav::gbk::fromUtf8(std::strerror(error)).value_or("error");
    }
}

namespace {

FileResult failed(int error) {
    FileResult r;
    r.reason = reasonFor(error);
    return r;
}

FileResult failedSave(const rozorav::files::Outcome &outcome) {
    using rozorav::files::Failure;
    switch (outcome.failure) {
    case Failure::folder:
        return failed(EISDIR);
    case Failure::system:
        if (outcome.errorNumber == EFBIG) { // a file size limit, not memory
            FileResult r;
            r.reason = kernelText(KernelText::FileTooLarge);
            return r;
        }
        return failed(outcome.errorNumber);
    case Failure::notRegular: {
        FileResult r;
        r.reason = kernelText(KernelText::CannotReplaceSpecialFile);
        return r;
    }
    // Here the new file is already in place: the reason joins the kernel's not-synced text to the
    // reason for the folder's errno.
    case Failure::folderSync: {
        FileResult r;
        r.reason = std::string(kernelText(KernelText::WrittenButNotSynced)) +
                   reasonFor(outcome.errorNumber);
        return r;
    }
    default:
        return failed(outcome.errorNumber);
    }
}

// GB18030, not GBK: a name with characters GBK lacks still reaches its file.
std::string localPath(const char *gbkPath) {
    // A path that cannot be converted becomes empty, which both reading and writing report as a
    // missing file.
    return rozorav::gbk::convert(gbkPath ? gbkPath : "", "GB18030", "UTF-8")
        .value_or(std::string());
}

} // namespace

FileResult readWholeFile(const char *gbkPath) {
    const std::string path = localPath(gbkPath);
    if (path.empty())
        return failed(ENOENT);
    // A FIFO opens without waiting for a writer, and is then refused below.
    int fd = rozorav::files::openForReading(path, false);
    if (fd < 0)
        return failed(errno);
    struct stat st {};
    // errno is cleared so that a file that stats fine but is neither regular nor a folder ends at
    // EINVAL, which becomes the not-a-regular-file reason.
    errno = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : (errno ? errno : EINVAL);
        ::close(fd);
        if (error == EINVAL) {
            FileResult r;
            r.reason = kernelText(KernelText::NotARegularFile);
            return r;
        }
        return failed(error);
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    // Memory the system has promised but cannot back would end the program
    // halfway through the read; a file larger than what is available is refused.
    if (size > availableMemory()) {
        ::close(fd);
        return failed(ENOMEM);
    }
    FileResult r;
    r.buffer = newBuffer(size);
    if (!r.buffer) {
        ::close(fd);
        return failed(ENOMEM);
    }
    uint8_t *at = writableBytes(r.buffer);
    uint64_t done = 0;
    while (done < size) {
        // Each read asks for at most 1 GiB (1 << 30 bytes), so a 3 GiB file takes at least three
        // reads.
        ssize_t n = ::read(fd, at + done, std::min<uint64_t>(size - done, 1u << 30));
        // A read interrupted by a signal is retried without counting anything.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int error = n < 0 ? errno : EIO; // the file shrank while we read it
            ::close(fd);
            releaseBlock(r.buffer);
            return failed(error);
        }
        done += static_cast<uint64_t>(n);
    }
    ::close(fd);
    r.ok = true;
    return r;
}

FileResult writeWholeFile(const char *gbkPath, const kc_buffer *content) {
    const std::string path = localPath(gbkPath);
    if (path.empty())
        return failed(ENOENT);
    rozorav::files::AtomicFile file;
    rozorav::files::Outcome outcome = file.open(path, true, std::nullopt);
    // A null content writes an empty file: the write step is skipped and commit still runs.
    if (outcome.ok() && content != nullptr)
        outcome = file.write({content->data, static_cast<size_t>(content->size)});
    if (outcome.ok())
        outcome = file.commit();
    return outcome.ok() ? FileResult{nullptr, true, {}} : failedSave(outcome);
}

std::optional<std::string> symlinkTargetOf(const char *gbkPath) {
    const std::string path = localPath(gbkPath);
    auto target = rozorav::files::symlinkTarget(path);
    if (!target)
        return std::nullopt;
    // The target is tried first as UTF-8 to GBK, then as UTF-8 to GB18030; when neither converts,
    // its raw bytes are returned.
    if (auto text = rozorav::gbk::fromUtf8(*target))
        return text;
    return rozorav::gbk::convert(*target, "UTF-8", "GB18030").value_or(*target);
}

} // namespace kcore
