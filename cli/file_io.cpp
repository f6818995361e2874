/*
 * POSIX file handling for the command-line tool. InputFile opens a regular file and records its
 * size, device and inode, which checkOutput uses to refuse the input itself, a folder, or, without
 * force, any existing file as the output. AtomicOutput writes into a hidden temporary file beside
 * the target, and only commit() fsyncs it and gives it the target's name, so the target keeps
 * either its old content or the complete new one. Until commit or destruction the temporary's path
 * sits in a global, where a signal handler can unlink it; that global holds one path, the one from
 * the most recently constructed AtomicOutput.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rozorav::cli {

namespace {

// Large enough that system calls cost little, small enough to keep the
// resident memory far below the tool's 64 MiB bound.
constexpr size_t kCopyBuffer = 1 << 20;
// Every this many bytes written, the disk is asked to start writing them, so
// that it works while the rest is copied and the final fsync has little left.
constexpr uint64_t kWritebackStep = uint64_t{64} << 20;

// The temporary file to remove if a signal ends the program mid-write.
char gTemporaryPath[4096];
// It is set by normal code and read inside the signal handler, hence volatile sig_atomic_t;
// gTemporaryPath is always filled before the flag is set to 1.
volatile sig_atomic_t gHaveTemporary = 0;

// Uses only unlink, signal and raise. Restoring the default action before raising again makes the
// process end with that signal's usual status.
void removeTemporaryAndReraise(int signalNumber) {
    if (gHaveTemporary)
        unlink(gTemporaryPath);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Installs the handler, or puts back the default action, for all four termination signals
// together, with an empty mask and no flags.
void setCleanupOnSignal(bool on) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = on ? removeTemporaryAndReraise : SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

// The folder part, used for the temporary's location and the final folder fsync: "a.rzv" gives
// ".", "/a" gives "/", "x/y/a" gives "x/y". Only '/' counts as a separator.
std::string folderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

InputFile::InputFile(Language language, std::string path)
    : language_(language), path_(std::move(path)) {
    fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw CliError{exitFile,
                       message(language_, Text::cannotRead, {path_, cause(language_, errno)})};
    struct stat info {};
    // fstat works on the open descriptor, so every check below applies to the file actually
    // opened, not to whatever the name points to later.
    if (fstat(fd_, &info) != 0)
        throw CliError{exitFile,
                       message(language_, Text::cannotRead, {path_, cause(language_, errno)})};
    if (S_ISDIR(info.st_mode))
        throw CliError{exitFile, message(language_, Text::cannotRead,
                                         {path_, message(language_, Text::causeIsFolder)})};
    if (!S_ISREG(info.st_mode))
        throw CliError{exitFile, message(language_, Text::cannotRead,
                                         {path_, message(language_, Text::causeNotRegular)})};
    // The size is taken at open time; copyFrom reports the input as changed if it later comes up
    // short of a requested range.
    size_ = static_cast<uint64_t>(info.st_size);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // Restore reads the file once from start to end: let the kernel read ahead.
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        close(fd_);
}

// Returns what a single read() gives, which may be fewer bytes than asked; 0 means end of file.
// Only EINTR is retried.
size_t InputFile::read(std::span<uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            throw CliError{exitFile,
                           message(language_, Text::cannotRead, {path_, cause(language_, errno)})};
    }
}

void checkOutput(Language language, const InputFile &input, const std::string &outputPath,
                 bool force) {
    struct stat info {};
    // stat follows links, so a link pointing back at the input is caught as the same file.
    if (stat(outputPath.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return; // the usual case; a missing folder is reported when writing
        throw CliError{exitFile,
                       message(language, Text::cannotWrite, {outputPath, cause(language, errno)})};
    }
    // The same-file test comes before the folder and existence tests, so even with force the input
    // can never be its own output.
    if (info.st_dev == input.device() && info.st_ino == input.inode())
        throw CliError{exitUsage, message(language, Text::sameFile, {input.path(), outputPath})};
    if (S_ISDIR(info.st_mode))
        throw CliError{exitFile, message(language, Text::cannotWrite,
                                         {outputPath, message(language, Text::causeIsFolder)})};
    if (!force)
        throw CliError{exitUsage, message(language, Text::outputExists, {outputPath})};
}

AtomicOutput::AtomicOutput(Language language, std::string targetPath, bool replaceExisting)
    : language_(language), target_(std::move(targetPath)), replaceExisting_(replaceExisting) {
    // The temporary lives in the target's folder so that the final rename stays on one filesystem;
    // "out/p.rzv" gives "out/.p.rzv.XXXXXX", and mkostemp replaces the X's.
    temporary_ = folderOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
    // The path, with its terminating zero, must fit in gTemporaryPath for the signal handler to
    // find it.
    if (temporary_.size() >= sizeof gTemporaryPath)
        failWrite(ENAMETOOLONG);
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0)
        failWrite(errno);
    // The copy includes the terminating zero, and the flag is set only afterwards, so the handler
    // never sees a half-copied path.
    std::memcpy(gTemporaryPath, temporary_.c_str(), temporary_.size() + 1);
    gHaveTemporary = 1;
    setCleanupOnSignal(true);
}

// After a successful commit the flag is already 0 and the temporary's name is gone, so nothing is
// unlinked; on any earlier exit the partial file is removed. Default signal actions come back in
// both cases.
AtomicOutput::~AtomicOutput() {
    if (fd_ >= 0)
        close(fd_);
    if (gHaveTemporary) {
        unlink(temporary_.c_str());
        gHaveTemporary = 0;
    }
    setCleanupOnSignal(false);
}

void AtomicOutput::failWrite(int errorNumber) const {
    throw CliError{exitFile,
                   message(language_, Text::cannotWrite, {target_, cause(language_, errorNumber)})};
}

// Loops over short writes and retries on EINTR, passing each count to wrote() so that the
// writeback hints follow the bytes actually written.
void AtomicOutput::write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWrite(errno);
        bytes = bytes.subspan(static_cast<size_t>(n));
        wrote(static_cast<uint64_t>(n));
    }
}

// With the 64 MiB step, once 70 MiB are written, the range from 0 to 70 MiB is queued for
// writeback and writebackStart_ moves to 70 MiB, so the next hint comes at 134 MiB.
void AtomicOutput::wrote(uint64_t count) {
    written_ += count;
    if (written_ - writebackStart_ < kWritebackStep)
        return;
    // Only a hint: a failure here shows again, and is reported, at fsync.
    sync_file_range(fd_, static_cast<off_t>(writebackStart_),
                    static_cast<off_t>(written_ - writebackStart_), SYNC_FILE_RANGE_WRITE);
    writebackStart_ = written_;
}

void AtomicOutput::copyFrom(const InputFile &input, uint64_t offset, uint64_t length) {
    auto inputChanged = [&] {
        return CliError{exitFile, message(language_, Text::cannotRead,
                                          {input.path(), message(language_, Text::causeChanged)})};
    };
    // copy_file_range advances `from` itself, and the fallback loop reuses it, so the plain copy
    // resumes exactly where the kernel copy stopped.
    off_t from = static_cast<off_t>(offset);
    // The kernel copies within the page cache (or shares blocks) without
    // passing the bytes through this process.
    while (length > 0 && useCopyFileRange_) {
        // A null output offset writes at the temporary's own file position, as write() does. Each
        // call is capped at kWritebackStep so that writeback hints keep coming.
        const ssize_t n = copy_file_range(input.fd(), &from, fd_, nullptr,
                                          static_cast<size_t>(std::min(length, kWritebackStep)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Unsupported here, or a real failure: the plain copy below either
            // works or reports the failure against the right file.
            useCopyFileRange_ = false;
            break;
        }
        // A zero before `length` is used up means the input ended before the requested range did.
        if (n == 0)
            throw inputChanged();
        length -= static_cast<uint64_t>(n);
        wrote(static_cast<uint64_t>(n));
    }
    if (length == 0)
        return;
    // The buffer is never larger than what is left to copy, with 1 MiB at most.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(length, kCopyBuffer)));
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        // pread reads at an explicit offset and leaves the input's file position where it was.
        const ssize_t n = pread(input.fd(), buffer.data(), want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CliError{exitFile, message(language_, Text::cannotRead,
                                             {input.path(), cause(language_, errno)})};
        if (n == 0)
            throw inputChanged();
        write(std::span(buffer).first(static_cast<size_t>(n)));
        from += n;
        length -= static_cast<uint64_t>(n);
    }
}

// An existing target's permission bits are kept; a new file gets 0666 less the umask, as an
// ordinary create would, instead of mkostemp's 0600. fsync runs before any rename, so the target
// name never points at unwritten data.
void AtomicOutput::commit() {
    struct stat existing {};
    const mode_t mode =
        stat(target_.c_str(), &existing) == 0 ? existing.st_mode & 0777 : 0666 & ~currentUmask();
    if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0)
        failWrite(errno);
    // fd_ becomes -1 before the close result is checked, so the destructor never closes the
    // descriptor a second time.
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0)
        failWrite(errno);
    // With replaceExisting_ the rename swaps the file in over any old target in one step.
    // Otherwise RENAME_NOREPLACE refuses a target that appeared after checkOutput.
    if (replaceExisting_) {
        if (rename(temporary_.c_str(), target_.c_str()) != 0)
            failWrite(errno);
    } else if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                         RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            throw CliError{exitUsage, message(language_, Text::outputExists, {target_})};
        // A filesystem without RENAME_NOREPLACE: link() refuses an existing name too.
        if (errno != EINVAL && errno != ENOSYS)
            failWrite(errno);
        // After link() succeeds the file has two names, so the temporary name is unlinked
        // afterwards, leaving only the target.
        if (link(temporary_.c_str(), target_.c_str()) != 0) {
            if (errno == EEXIST)
                throw CliError{exitUsage, message(language_, Text::outputExists, {target_})};
            failWrite(errno);
        }
        unlink(temporary_.c_str());
    }
    // Cleared once the target holds the data, so neither the destructor nor a late signal removes
    // anything.
    gHaveTemporary = 0;
    // Make the new name itself durable; a failure here loses nothing already written.
    const int folder = open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

} // namespace rozorav::cli
