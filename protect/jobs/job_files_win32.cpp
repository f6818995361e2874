/*
 * Reads protect and restore inputs, and writes their outputs, through the Windows API. InputFile
 * opens its path for reading while other processes may still read, write or delete it. A disk file
 * is read where it lies, and its volume serial, file index, size, last write time and read-only
 * flag are recorded. A pipe or device is read whole into content_ during construction.
 * checkUnchanged compares the recorded size and write time to detect edits, and checkOutput uses
 * the volume and index to refuse an output that is the input itself. AtomicOutput copies byte
 * ranges of an InputFile into file_, which is opened at construction and finished by commit.
 */
#include "job_files.h"
#include "windows_errors.h"

#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rozorav::jobs {

namespace {

// Upper bound on the buffer copyFrom allocates: 1 << 20 bytes is 1 MiB. A 5 MiB range therefore
// takes five reads, while a 300 KiB range gets a buffer of just 300 KiB.
constexpr size_t kCopyBuffer = 1 << 20;
// Input that cannot be read where it lies (a pipe, a device) is held whole.
constexpr uint64_t kInMemoryInputLimit = uint64_t{16} << 20;

// The tool's file names are UTF-8 here; the system takes UTF-16.
std::optional<std::wstring> systemPath(const std::string &path) {
    // An empty optional means the name could not be converted. The constructor and removeFile
    // report that as ENOENT, while checkOutput skips its same-file test.
    return wide::toWide(path, wide::kUtf8);
}

HANDLE handleOf(void *handle) {
    return static_cast<HANDLE>(handle);
}

// Fills the five outputs only when GetFileInformationByHandle succeeds. On false they keep their
// old values, and the caller reads the cause from GetLastError.
bool versionOf(HANDLE file, uint32_t &volume, uint64_t &index, uint64_t &size, uint64_t &written,
               bool &readOnly) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return false;
    volume = info.dwVolumeSerialNumber;
    // The volume serial plus this 64-bit index names a file whatever path reached it, which is
    // what checkOutput compares.
    index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    written =
        (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

// Reads up to `length` bytes at the file's position; false on a failure.
bool readSome(HANDLE file, uint8_t *into, size_t length, size_t &got) {
    DWORD n = 0;
    // ReadFile takes a DWORD count, so a span over 1 GiB is read in part. The caller then sees a
    // short count rather than a truncated cast.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
    if (!ReadFile(file, into, want, &n, nullptr)) {
        // The writer of a pipe closing is its end, not a failure.
        if (GetLastError() == ERROR_BROKEN_PIPE) {
            // Reported as zero bytes so callers treat a closed pipe writer exactly like end of
            // file.
            got = 0;
            return true;
        }
        return false;
    }
    got = n;
    return true;
}

} // namespace

InputFile::InputFile(Language language, std::string path)
    : language_(language), path_(std::move(path)) {
    auto cannotRead = [&](int errorNumber) {
        return JobError{
            exitFile, message(language_, Text::cannotRead, {path_, cause(language_, errorNumber)})};
    };
    const std::optional<std::wstring> wide = systemPath(path_);
    if (!wide)
        throw cannotRead(ENOENT);
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    // Checked before opening so a folder gets the causeIsFolder wording. An invalid attributes
    // value falls through, so CreateFileW reports the real cause.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw JobError{exitFile, message(language_, Text::cannotRead,
                                         {path_, message(language_, Text::causeIsFolder)})};
    // Sharing read, write and delete leaves the file open to changes by others, which is why its
    // version is recorded here and rechecked later.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw cannotRead(files::errnoOfWindowsError(GetLastError()));
    handle_ = file;
    // A disk file is read in place later. Its version is taken from the open handle, not from the
    // path.
    if (GetFileType(file) == FILE_TYPE_DISK) {
        if (!versionOf(file, opened_.volume, opened_.index, opened_.size, opened_.written,
                       opened_.readOnly))
            throw cannotRead(files::errnoOfWindowsError(GetLastError()));
        size_ = opened_.size;
        return;
    }
    // Pipes, character devices and other non-disk handles are drained here, so read, rewind and
    // copyFrom serve them from content_.
    inMemory_ = true;
    uint8_t buffer[65536];
    for (;;) {
        size_t got = 0;
        if (!readSome(file, buffer, sizeof buffer, got))
            throw cannotRead(files::errnoOfWindowsError(GetLastError()));
        if (got == 0)
            break;
        // Exactly 16 MiB is accepted and one more byte throws. The message shows
        // kInMemoryInputLimit >> 20, that is 16.
        if (content_.size() + got > kInMemoryInputLimit)
            throw JobError{exitFile, message(language_, Text::inputTooLarge,
                                             {path_, std::to_string(kInMemoryInputLimit >> 20)})};
        content_.insert(content_.end(), buffer, buffer + got);
    }
    size_ = content_.size();
}

InputFile::~InputFile() {
    if (handle_)
        CloseHandle(handleOf(handle_));
}

mode_t InputFile::permissions() const {
    // POSIX-style modes for the output: a read-only input yields 0444, and anything else yields
    // 0666.
    return opened_.readOnly ? 0444 : 0666;
}

size_t InputFile::read(std::span<uint8_t> buffer) {
    if (inMemory_) {
        // Copies what remains after position_. At the end, size_ - position_ is zero, so 0 is
        // returned as end of input.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size_ - position_));
        std::memcpy(buffer.data(), content_.data() + position_, n);
        position_ += n;
        return n;
    }
    size_t got = 0;
    if (!readSome(handleOf(handle_), buffer.data(), buffer.size(), got))
        throw JobError{
            exitFile,
            message(language_, Text::cannotRead,
                    {path_, cause(language_, files::errnoOfWindowsError(GetLastError()))})};
    return got;
}

void InputFile::rewind() {
    position_ = 0;
    LARGE_INTEGER start{};
    // Resetting position_ alone rewinds held content. A disk file must also seek its handle back
    // to offset 0.
    if (!inMemory_ && !SetFilePointerEx(handleOf(handle_), start, nullptr, FILE_BEGIN))
        throw JobError{
            exitFile,
            message(language_, Text::cannotRead,
                    {path_, cause(language_, files::errnoOfWindowsError(GetLastError()))})};
}

void InputFile::checkUnchanged() const {
    // Held content cannot change after it was read, so there is nothing to compare.
    if (inMemory_)
        return;
    uint32_t volume = 0;
    uint64_t index = 0, size = 0, written = 0;
    bool readOnly = false;
    // Only size and last write time are compared: the handle still names the same file, so volume
    // and index cannot differ.
    if (!versionOf(handleOf(handle_), volume, index, size, written, readOnly) ||
        size != opened_.size || written != opened_.written)
        throw changedError();
}

void checkOutput(Language language, const InputFile &input, const std::string &outputPath,
                 bool force) {
    if (const std::optional<std::wstring> wide = systemPath(outputPath)) {
        // No access asked: only what names the file is read.
        const HANDLE output =
            CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (output != INVALID_HANDLE_VALUE) {
            uint32_t volume = 0;
            uint64_t index = 0, size = 0, written = 0;
            bool readOnly = false;
            const bool known = versionOf(output, volume, index, size, written, readOnly);
            CloseHandle(output);
            // Equal volume serial and file index mean both names reach one file, as with a hard
            // link or another spelling of the path. In-memory input has no recorded identity and
            // is never matched.
            if (known && !input.inMemory_ && volume == input.opened_.volume &&
                index == input.opened_.index)
                throw JobError{exitUsage,
                               message(language, Text::sameFile, {input.path(), outputPath}),
                               Failure::sameFile};
        }
    }
    // Runs after the same-file test, so that case gets its own sameFile error with exitUsage.
    refuseTarget(language, outputPath, force);
}

AtomicOutput::AtomicOutput(Language language, std::string targetPath, bool replaceExisting,
                           mode_t permissions)
    : language_(language), target_(std::move(targetPath)) {
    // replaceExisting and permissions go straight to file_.open, and a failed outcome is handed to
    // fail.
    const files::Outcome opened = file_.open(target_, replaceExisting, permissions);
    if (!opened.ok())
        fail(opened);
}

AtomicOutput::~AtomicOutput() = default;

void AtomicOutput::copyFrom(const InputFile &input, uint64_t offset, uint64_t length) {
    if (input.inMemory_) {
        // Here offset and length must lie within content_, as subspan requires.
        write(std::span(input.content_)
                  .subspan(static_cast<size_t>(offset), static_cast<size_t>(length)));
        return;
    }
    // Reads at an offset, as pread does, leaving the input's position where it was.
    const HANDLE file = handleOf(input.handle_);
    LARGE_INTEGER zero{}, position{};
    // ReadFile with an OVERLAPPED offset on a synchronous handle still moves the file pointer. The
    // current position is therefore saved here and put back at the end for InputFile::read.
    SetFilePointerEx(file, zero, &position, FILE_CURRENT);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(length, kCopyBuffer)));
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        OVERLAPPED at{};
        // The 64-bit offset is split into two halves. For example, 5 GiB (0x140000000) gives
        // OffsetHigh 1 and Offset 0x40000000.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(want), &got, &at) &&
            GetLastError() != ERROR_HANDLE_EOF)
            throw JobError{exitFile,
                           message(language_, Text::cannotRead,
                                   {input.path(),
                                    cause(language_, files::errnoOfWindowsError(GetLastError()))})};
        // Zero bytes before length is used up means the file is now shorter than when its size was
        // taken, so it is reported as changed.
        if (got == 0)
            throw input.changedError();
        write(std::span(buffer).first(got));
        offset += got;
        length -= got;
    }
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
}

void AtomicOutput::commit() {
    if (const files::Outcome committed = file_.commit(); !committed.ok())
        fail(committed);
}

void removeFile(Language language, const std::string &path) {
    const std::optional<std::wstring> wide = systemPath(path);
    // ENOENT stands when the name could not be converted, so that case also ends in a cannotRemove
    // error.
    int errorNumber = ENOENT;
    if (wide && DeleteFileW(wide->c_str()))
        return;
    if (wide)
        errorNumber = files::errnoOfWindowsError(GetLastError());
    throw JobError{exitFile,
                   message(language, Text::cannotRemove, {path, cause(language, errorNumber)})};
}

} // namespace rozorav::jobs
