// File access for rozorav-cli: the input opened once and checked, an output
// that appears under its name only when complete (through the file-output
// piece shared with the window), and range copies that let the kernel move the
// bytes. Failures throw JobError with a message that names the file and the cause.
#pragma once

#include "job_error.h"
#include "job_messages.h"

#include "file_output.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace rozorav::jobs {

// The input file. A regular file whose size can be trusted is read where it
// lies; anything else (a pipe, a device, a file of /proc or /sys) is read to
// its end into memory, up to a bound.
class InputFile {
  public:
    // Throws JobError (file status) when 'path' cannot be opened or read, is a
    // folder, or holds more than the in-memory bound. Opening a FIFO waits for
    // its writer, as other tools do; on a terminal the tool says that it waits.
    InputFile(Language language, std::string path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    const std::string &path() const { return path_; }
    uint64_t size() const { return size_; }
    // The input's permission bits, for the output (on Windows, where files
    // have none, 0666, or 0444 for a read-only file).
    mode_t permissions() const;

    // Reads up to buffer.size() bytes at the current position; 0 at the end.
    size_t read(std::span<uint8_t> buffer);

    // Goes back to the first byte, for a second reading by another format's rule.
    void rewind();

    // Throws JobError (file status) when the file no longer has the size and
    // modification time it had when opened: the output would mix two versions.
    void checkUnchanged() const;

    // A JobError saying the input changed while it was being read.
    JobError changedError() const;

  private:
    friend class AtomicOutput;
    friend void checkOutput(Language, const InputFile &, const std::string &, bool);

    Language language_;
    std::string path_;
#ifdef _WIN32
    void *handle_ = nullptr; // the file's HANDLE
    // What tells one file and one version of it from another.
    struct Version {
        uint32_t volume = 0;
        uint64_t index = 0;
        uint64_t size = 0;
        uint64_t written = 0;
        bool readOnly = false;
    } opened_;
#else
    int fd_ = -1;
    struct stat opened_ {};
#endif
    uint64_t size_ = 0;
    bool inMemory_ = false;
    std::vector<uint8_t> content_; // when inMemory_
    uint64_t position_ = 0;        // of read(), when inMemory_
};

// Refuses an OUTPUT that is the input itself (same device and inode, or
// volume and file index, however named), a folder, a device node, a FIFO or a socket (whatever
// 'force' says), or an existing file without 'force'. Call before asking for the password, so that
// nothing is typed in vain.
void checkOutput(Language language, const InputFile &input, const std::string &outputPath,
                 bool force);

// Refuses, as checkOutput does, what stands at OUTPUT: a folder, a device
// node, a FIFO or a socket, or an existing file without 'force'.
void refuseTarget(Language language, const std::string &outputPath, bool force);

// The output: written to a temporary file beside the target that takes the
// target's name on commit(). Until then the target is untouched; nothing is
// left behind if the object is destroyed uncommitted or the program is
// interrupted (or killed, where the file system has unnamed temporary files).
class AtomicOutput {
  public:
    // 'permissions' are masked by the umask.
    AtomicOutput(Language language, std::string targetPath, bool replaceExisting,
                 mode_t permissions);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput &) = delete;
    AtomicOutput &operator=(const AtomicOutput &) = delete;

    void write(std::span<const uint8_t> bytes);

    // Appends 'length' bytes of 'input' starting at 'offset'.
    void copyFrom(const InputFile &input, uint64_t offset, uint64_t length);

    // Flushes to the disk and gives the file the target's name.
    void commit();

  private:
    [[noreturn]] void fail(files::Outcome outcome) const;

    Language language_;
    std::string target_;
    files::AtomicFile file_;
    bool useCopyFileRange_ = true;
};

// Removes the file at `path` (a protected picture's original). Throws
// JobError (file status) naming the cause.
void removeFile(Language language, const std::string &path);

} // namespace rozorav::jobs
