/*
 * Writes a file atomically. AtomicFile::open() creates an unnamed O_TMPFILE in the target's
 * folder, or a randomly named hidden file where that is not supported; write() appends to it;
 * commit() fsyncs it, checks the target again and links or renames it into place, then fsyncs the
 * folder. discard() closes both descriptors and removes any named temporary, and it runs on every
 * failure and in the destructor, so calls go open, write any number of times, then commit.
 * targetKind() and symlinkTarget() report what stands at a path without following a link.
 */
#include "file_output.h"

#include "target_rules.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rozorav::files {

using detail::isSpecialOrFolder;
using detail::nameOf;
using detail::randomHiddenName;
using detail::refusalFor;

namespace {

// A test build takes the named path that file systems without O_TMPFILE need.
#ifdef ROZORAV_FILES_NAMED_TEMPORARY_ONLY
constexpr bool kTryUnnamed = false;
#else
constexpr bool kTryUnnamed = true;
#endif

// Every this many bytes written, the disk is asked to start writing them, so
// that it works while the rest is written and the final fsync has little left.
constexpr uint64_t kWritebackStep = uint64_t{64} << 20;

Outcome systemFailure(int errorNumber) {
    return {Failure::system, errorNumber};
}

// "a" gives ".", "/a" gives "/" and "x/y/a" gives "x/y".
std::string folderOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

TargetKind kindOf(int folderFd, const char *name) {
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW reports a link at the target as a symlink rather than as what it points
    // to; any fstatat failure reads as missing.
    if (fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return TargetKind::missing;
    if (S_ISREG(info.st_mode))
        return TargetKind::regular;
    if (S_ISLNK(info.st_mode))
        return TargetKind::symlink;
    if (S_ISDIR(info.st_mode))
        return TargetKind::folder;
    return TargetKind::special;
}

} // namespace

namespace detail {

// Only '/' separates here, unlike the stored-name rules, which also take '\'.
std::string nameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool systemRandom(unsigned char *bytes, size_t size) {
    // A short or failed getrandom result returns false.
    return getrandom(bytes, size, 0) == static_cast<ssize_t>(size);
}

} // namespace detail

TargetKind targetKind(const std::string &path) {
    return kindOf(AT_FDCWD, path.c_str());
}

std::optional<std::string> symlinkTarget(const std::string &path) {
    if (targetKind(path) != TargetKind::symlink)
        return std::nullopt;
    std::string text(256, '\0');
    for (;;) {
        // readlink does not add a NUL and truncates silently, so a result that fills the buffer
        // may be cut off; the buffer then doubles (256, 512, ...) and the call is repeated.
        const ssize_t n = readlink(path.c_str(), text.data(), text.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

AtomicFile::~AtomicFile() {
    discard();
}

// Every handle is reset to -1 and both names are cleared, so repeated calls do nothing more; an
// unnamed temporary has no name to unlink and disappears when it is closed.
void AtomicFile::discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporaryName_.empty())
        unlinkat(folderFd_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
    temporaryPath_.clear();
    if (folderFd_ >= 0)
        close(folderFd_);
    folderFd_ = -1;
}

Outcome AtomicFile::open(const std::string &targetPath, bool replaceExisting,
                         std::optional<mode_t> mode) {
    // Any earlier temporary is dropped first, and checkTarget() runs before anything is created.
    discard();
    if (targetPath.empty())
        return systemFailure(ENOENT);
    if (const Outcome check = checkTarget(targetPath, replaceExisting); !check.ok())
        return check;
    replaceExisting_ = replaceExisting;
    name_ = nameOf(targetPath);
    const std::string folder = folderOf(targetPath);
    folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return systemFailure(errno);

    std::optional<mode_t> keptMode;
    struct stat existing {};
    // Without an explicit mode, an existing regular file's permission bits are kept. They are
    // applied later with fchmod, which the umask does not mask, so a replaced 0600 file stays
    // 0600.
    if (!mode && fstatat(folderFd_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode))
        keptMode = existing.st_mode & 0777;
    // The kernel masks the creation mode with the umask, as for any new file.
    const mode_t createMode = mode.value_or(0666) & 0777;

    // Opening "." with O_TMPFILE creates a file with no name in the folder.
    fd_ = kTryUnnamed ? openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode)
                      : (errno = EOPNOTSUPP, -1);
    // EISDIR: a kernel without O_TMPFILE; EOPNOTSUPP: a file system without it.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // Up to 100 random hidden names are tried with O_EXCL; any error other than EEXIST stops
        // the attempts.
        for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
            temporaryName_ = randomHiddenName();
            fd_ = openat(folderFd_, temporaryName_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                         createMode);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            temporaryName_.clear();
        else
            temporaryPath_ = folder + "/" + temporaryName_;
    }
    if (fd_ < 0) {
        const int error = errno;
        discard();
        return systemFailure(error);
    }
    if (keptMode && fchmod(fd_, *keptMode) != 0) {
        const int error = errno;
        discard();
        return systemFailure(error);
    }
    // The counters for the writeback hints start again for the new file.
    written_ = 0;
    writebackStart_ = 0;
    return {};
}

Outcome AtomicFile::write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        // A partial write advances the span and loops, and EINTR retries the same bytes.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemFailure(errno);
        bytes = bytes.subspan(static_cast<size_t>(n));
        appended(static_cast<uint64_t>(n));
    }
    return {};
}

// With a 64 MiB step, once 70 MiB have been written since writebackStart_, the range from
// writebackStart_ to 70 MiB is queued and writebackStart_ moves to 70 MiB.
void AtomicFile::appended(uint64_t count) {
    written_ += count;
    if (written_ - writebackStart_ < kWritebackStep)
        return;
    // Only a hint: a failure here shows again, and is reported, at fsync.
    sync_file_range(fd_, static_cast<off_t>(writebackStart_),
                    static_cast<off_t>(written_ - writebackStart_), SYNC_FILE_RANGE_WRITE);
    writebackStart_ = written_;
}

Outcome AtomicFile::commit() {
    // Each failure path discards, so a failed commit leaves no temporary file behind.
    auto fail = [this](Outcome outcome) {
        discard();
        return outcome;
    };
    if (fd_ < 0)
        return fail(systemFailure(EBADF));
    if (fsync(fd_) != 0)
        return fail(systemFailure(errno));
    // What stands at the target may have changed since open(): check again.
    const TargetKind kind = kindOf(folderFd_, name_.c_str());
    if (isSpecialOrFolder(kind))
        return fail(refusalFor(kind));
    if (!replaceExisting_ && kind != TargetKind::missing)
        return fail({Failure::exists, 0});

    if (temporaryName_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // The unnamed file gets a name by linking /proc/self/fd/N with AT_SYMLINK_FOLLOW;
        // AT_EMPTY_PATH on the descriptor itself is the fallback.
        auto linkAs = [&](const std::string &name) {
            const int linked =
                linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: needs CAP_DAC_READ_SEARCH
                return linkat(fd_, "", folderFd_, name.c_str(), AT_EMPTY_PATH);
            return linked;
        };
        // Replacing goes through a second name, since a link cannot replace.
        std::string linkedName = replaceExisting_ ? randomHiddenName() : name_;
        int linked = linkAs(linkedName);
        // Only collisions of the random name, seen as EEXIST while replacing, are retried.
        for (int attempt = 0; replaceExisting_ && linked != 0 && errno == EEXIST && attempt < 100;
             ++attempt) {
            linkedName = randomHiddenName();
            linked = linkAs(linkedName);
        }
        if (linked != 0) {
            const int error = errno;
            if (error == EEXIST && !replaceExisting_)
                return fail({Failure::exists, 0});
            return fail(systemFailure(error));
        }
        // From here on, temporaryName_ holds the hidden name when replacing; an empty name means
        // the file already stands under the target's name.
        temporaryName_ = replaceExisting_ ? linkedName : std::string();
    }
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
        const int error = errno;
        // A file already linked under the target's name is removed, so a failed commit leaves
        // nothing under that name.
        if (temporaryName_.empty()) // linked under the target's name, which was free
            unlinkat(folderFd_, name_.c_str(), 0);
        return fail(systemFailure(error));
    }
    if (replaceExisting_) {
        // renameat replaces whatever stands at the target in one step.
        if (renameat(folderFd_, temporaryName_.c_str(), folderFd_, name_.c_str()) != 0)
            return fail(systemFailure(errno));
    } else if (!temporaryName_.empty()) {
        if (renameat2(folderFd_, temporaryName_.c_str(), folderFd_, name_.c_str(),
                      RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                return fail({Failure::exists, 0});
            // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
            if (errno != EINVAL && errno != ENOSYS)
                return fail(systemFailure(errno));
            // The link is attempted only when renameat2 failed with EINVAL or ENOSYS; after it
            // succeeds, the hidden name is removed and the result of that unlink is not checked.
            if (linkat(folderFd_, temporaryName_.c_str(), folderFd_, name_.c_str(), 0) != 0)
                return fail(errno == EEXIST ? Outcome{Failure::exists, 0} : systemFailure(errno));
            unlinkat(folderFd_, temporaryName_.c_str(), 0);
        }
    }
    // The names are cleared before discard(), so the file now under its final name is not
    // unlinked.
    temporaryName_.clear();
    temporaryPath_.clear();
    // Makes the new name itself durable. EINVAL: a file system that cannot.
    Outcome outcome;
    // A folderSync outcome means the file is already in place and only the durability of its new
    // name is unconfirmed.
    if (fsync(folderFd_) != 0 && errno != EINVAL)
        outcome = {Failure::folderSync, errno};
    discard();
    return outcome;
}

} // namespace rozorav::files
