#include "job_files.h"

#include "file_input.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rozorav::jobs {

namespace {

// Large enough that system calls cost little, small enough to keep the
// resident memory far below the tool's 64 MiB bound.
constexpr size_t kCopyBuffer = 1 << 20;
// Input that cannot be read where it lies is held whole; this keeps it (twice,
// while its buffer grows) within the same bound.
constexpr uint64_t kInMemoryInputLimit = uint64_t{16} << 20;
constexpr uint64_t kCopyStep = uint64_t{64} << 20;

// The named temporary file (only where the file system has no unnamed ones)
// to remove if a signal ends the program mid-write.
char gTemporaryPath[4096];
volatile sig_atomic_t gHaveTemporary = 0;

void removeTemporaryAndReraise(int signalNumber) {
    if (gHaveTemporary)
        unlink(gTemporaryPath);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void setCleanupOnSignal(bool on) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = on ? removeTemporaryAndReraise : SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

// Says on a terminal why nothing happens: a FIFO opens only once it has a writer.
void sayWaitingIfFifo(Language language, const std::string &path) {
    struct stat info {};
    if (isatty(STDERR_FILENO) && stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
        std::fprintf(stderr, "rozorav-cli: %s\n",
                     message(language, Text::waitingForInput, {path}).c_str());
}

} // namespace

InputFile::InputFile(Language language, std::string path)
    : language_(language), path_(std::move(path)) {
    auto cannotRead = [&](int errorNumber) {
        return JobError{
            exitFile, message(language_, Text::cannotRead, {path_, cause(language_, errorNumber)})};
    };
    sayWaitingIfFifo(language_, path_);
    fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw cannotRead(errno);
    if (fstat(fd_, &opened_) != 0)
        throw cannotRead(errno);
    if (S_ISDIR(opened_.st_mode))
        throw JobError{exitFile, message(language_, Text::cannotRead,
                                         {path_, message(language_, Text::causeIsFolder)})};
    if (files::sizeIsReliable(fd_, opened_)) {
        size_ = static_cast<uint64_t>(opened_.st_size);
        // Restore reads the file once from start to end: let the kernel read ahead.
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
        return;
    }
    inMemory_ = true;
    const files::Outcome read = files::readToEnd(fd_, kInMemoryInputLimit, content_);
    if (read.errorNumber == EFBIG)
        throw JobError{exitFile, message(language_, Text::inputTooLarge,
                                         {path_, std::to_string(kInMemoryInputLimit >> 20)})};
    if (!read.ok())
        throw cannotRead(read.errorNumber);
    size_ = content_.size();
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        close(fd_);
}

size_t InputFile::read(std::span<uint8_t> buffer) {
    if (inMemory_) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size_ - position_));
        std::memcpy(buffer.data(), content_.data() + position_, n);
        position_ += n;
        return n;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EINTR)
            throw JobError{exitFile,
                           message(language_, Text::cannotRead, {path_, cause(language_, errno)})};
    }
}

mode_t InputFile::permissions() const {
    return opened_.st_mode & 0777;
}

void InputFile::rewind() {
    position_ = 0;
    if (!inMemory_ && lseek(fd_, 0, SEEK_SET) != 0)
        throw JobError{exitFile,
                       message(language_, Text::cannotRead, {path_, cause(language_, errno)})};
}

void InputFile::checkUnchanged() const {
    if (inMemory_)
        return;
    struct stat now {};
    if (fstat(fd_, &now) != 0 || !files::sameVersion(opened_, now))
        throw changedError();
}

void checkOutput(Language language, const InputFile &input, const std::string &outputPath,
                 bool force) {
    struct stat info {};
    if (stat(outputPath.c_str(), &info) != 0) {
        // ENOENT is the usual case (a dangling link is looked at below); a
        // missing folder is reported when writing.
        if (errno != ENOENT)
            throw JobError{exitFile, message(language, Text::cannotWrite,
                                             {outputPath, cause(language, errno)})};
    } else if (info.st_dev == input.opened_.st_dev && info.st_ino == input.opened_.st_ino) {
        throw JobError{exitUsage, message(language, Text::sameFile, {input.path(), outputPath}),
                       Failure::sameFile};
    }
    refuseTarget(language, outputPath, force);
}

AtomicOutput::AtomicOutput(Language language, std::string targetPath, bool replaceExisting,
                           mode_t permissions)
    : language_(language), target_(std::move(targetPath)) {
    const files::Outcome opened = file_.open(target_, replaceExisting, permissions);
    if (!opened.ok())
        fail(opened);
    const std::string &temporary = file_.temporaryPath();
    if (!temporary.empty() && temporary.size() < sizeof gTemporaryPath) {
        std::memcpy(gTemporaryPath, temporary.c_str(), temporary.size() + 1);
        gHaveTemporary = 1;
    }
    setCleanupOnSignal(true);
}

AtomicOutput::~AtomicOutput() {
    gHaveTemporary = 0;
    setCleanupOnSignal(false);
}

void AtomicOutput::copyFrom(const InputFile &input, uint64_t offset, uint64_t length) {
    if (input.inMemory_) {
        write(std::span(input.content_)
                  .subspan(static_cast<size_t>(offset), static_cast<size_t>(length)));
        return;
    }
    off_t from = static_cast<off_t>(offset);
    // The kernel copies within the page cache (or shares blocks) without
    // passing the bytes through this process.
    while (length > 0 && useCopyFileRange_) {
        const ssize_t n = copy_file_range(input.fd_, &from, file_.fd(), nullptr,
                                          static_cast<size_t>(std::min(length, kCopyStep)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Unsupported here, or a real failure: the plain copy below either
            // works or reports the failure against the right file.
            useCopyFileRange_ = false;
            break;
        }
        if (n == 0)
            throw input.changedError();
        length -= static_cast<uint64_t>(n);
        file_.appended(static_cast<uint64_t>(n));
    }
    if (length == 0)
        return;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(length, kCopyBuffer)));
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        const ssize_t n = pread(input.fd_, buffer.data(), want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw JobError{exitFile, message(language_, Text::cannotRead,
                                             {input.path(), cause(language_, errno)})};
        if (n == 0)
            throw input.changedError();
        write(std::span(buffer).first(static_cast<size_t>(n)));
        from += n;
        length -= static_cast<uint64_t>(n);
    }
}

void AtomicOutput::commit() {
    const files::Outcome committed = file_.commit();
    gHaveTemporary = 0;
    if (!committed.ok())
        fail(committed);
}

void removeFile(Language language, const std::string &path) {
    if (unlink(path.c_str()) != 0)
        throw JobError{exitFile,
                       message(language, Text::cannotRemove, {path, cause(language, errno)})};
}

} // namespace rozorav::jobs
