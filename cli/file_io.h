// File access for rozorav-cli: the input opened once and checked, an output
// that appears under its name only when complete, and range copies that let
// the kernel move the bytes. Failures throw CliError with a message that names
// the file and the cause.
#pragma once

#include "cli_error.h"
#include "messages.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace rozorav::cli {

// A regular file opened for reading.
class InputFile {
  public:
    // Throws CliError (file status) when 'path' cannot be opened or is not a
    // regular file (a folder, a device, a pipe).
    InputFile(Language language, std::string path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    int fd() const { return fd_; }
    const std::string &path() const { return path_; }
    uint64_t size() const { return size_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

    // Reads up to buffer.size() bytes at the current position; 0 at the end.
    size_t read(std::span<uint8_t> buffer);

  private:
    Language language_;
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Refuses an OUTPUT that is the input itself (same device and inode, however
// named), a folder, or an existing file without 'force'. Call before asking
// for the password, so that nothing is typed in vain.
void checkOutput(Language language, const InputFile &input, const std::string &outputPath,
                 bool force);

// A temporary file beside the target that replaces it by rename on commit().
// Until then the target is untouched; the temporary file is removed if the
// object is destroyed uncommitted or the program is interrupted.
class AtomicOutput {
  public:
    AtomicOutput(Language language, std::string targetPath, bool replaceExisting);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput &) = delete;
    AtomicOutput &operator=(const AtomicOutput &) = delete;

    void write(std::span<const uint8_t> bytes);

    // Appends 'length' bytes of 'input' starting at 'offset'.
    void copyFrom(const InputFile &input, uint64_t offset, uint64_t length);

    // Flushes to the disk and renames onto the target.
    void commit();

  private:
    [[noreturn]] void failWrite(int errorNumber) const;
    // Counts bytes appended and starts their writeback in large steps.
    void wrote(uint64_t count);

    Language language_;
    std::string target_;
    std::string temporary_;
    bool replaceExisting_;
    int fd_ = -1;
    bool useCopyFileRange_ = true;
    uint64_t written_ = 0;
    uint64_t writebackStart_ = 0; // bytes before this one are already being written back
};

} // namespace rozorav::cli
