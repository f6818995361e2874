// Writing a user's file so that it appears whole or not at all. The window and
// the command-line tool both write through this one piece: the content goes to
// an unnamed temporary file in the target's folder (a named one where the file
// system has no O_TMPFILE), is flushed to the disk, and takes the target's
// name only when complete; the folder is flushed after. Until then, and after
// any failure, the target stays exactly as it was.
//
// On Windows: paths are UTF-8 as on Linux (converted to UTF-16 inside); the
// temporary file is always named, flushed with FlushFileBuffers and moved over
// the target with MoveFileExW (write-through), which also makes the name
// durable; there are no permission bits, so 'mode' is not used and a new file
// takes its folder's inherited access rules; a file open for reading can be
// replaced only when its reader opened it sharing delete access; fd() is a C
// runtime descriptor over the file's handle.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace rozorav::files {

enum class Failure {
    none,
    system,     // errorNumber tells the cause
    exists,     // something stands at the target and replacing was not allowed
    folder,     // the target is a folder
    notRegular, // the target is a device node, FIFO or socket: never replaced
    folderSync, // the new file has its name, but its folder was not flushed (errorNumber)
};

struct Outcome {
    Failure failure = Failure::none;
    int errorNumber = 0;
    bool ok() const { return failure == Failure::none; }
};

enum class TargetKind { missing, regular, symlink, folder, special };

// What stands at 'path' now, without following a symbolic link at its end.
// A path that cannot be looked at (a missing folder, no permission) counts as
// missing: opening the output reports the cause.
TargetKind targetKind(const std::string &path);

// The text held by the symbolic link at 'path' (where it points, as written in
// the link); nullopt when 'path' is not a symbolic link. For the question that
// asks before the link is replaced.
std::optional<std::string> symlinkTarget(const std::string &path);

// Whether the output may go to 'path': a regular file or a symbolic link is
// replaced only with 'replaceExisting'; a folder, a device node, a FIFO or a
// socket is refused whatever the caller allows.
Outcome checkTarget(const std::string &path, bool replaceExisting);

class AtomicFile {
  public:
    AtomicFile() = default;
    // An uncommitted file vanishes: nothing is left in the folder.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target (as checkTarget) and creates the temporary file.
    // 'mode': the new file's permission bits, masked by the umask; nullopt
    // keeps the bits of a regular file being replaced, else 0666 masked.
    Outcome open(const std::string &targetPath, bool replaceExisting, std::optional<mode_t> mode);

    // Appends 'bytes'; a failure (EFBIG under a size limit, ENOSPC) is returned.
    Outcome write(std::span<const uint8_t> bytes);

    // For callers that append through fd() themselves (copy_file_range): counts
    // 'count' bytes appended, so that their writeback starts early.
    void appended(uint64_t count);
    int fd() const { return fd_; }

    // The temporary file's path while it has a name (only where the file
    // system has no unnamed files), so that a signal handler can remove it;
    // empty otherwise.
    const std::string &temporaryPath() const { return temporaryPath_; }

    // Flushes the content, gives it the target's name (replacing a regular
    // file or a symbolic link, never following it) and flushes the folder.
    // On failure the target is as it was, except for Failure::folderSync.
    Outcome commit();

  private:
    void discard();

    int folderFd_ = -1;
    int fd_ = -1;
    std::string name_;          // the target's name within its folder
    std::string temporaryName_; // within the folder; empty for an unnamed file
    std::string temporaryPath_;
    bool replaceExisting_ = false;
    uint64_t written_ = 0;
    uint64_t writebackStart_ = 0; // bytes before this one are already being written back
};

} // namespace rozorav::files
