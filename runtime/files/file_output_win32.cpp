/*
 * Implements the file-output interface on Windows over Win32 handles. open() checks the target,
 * creates a randomly named temporary file in the target's folder with CREATE_NEW, and wraps its
 * handle in a C runtime descriptor. write() and appended() add bytes and count them. commit()
 * flushes, closes, checks the target again and moves the temporary file over it. discard() is the
 * only cleanup: it closes the descriptor and deletes whatever temporaryPath_ names, so that path
 * must be cleared whenever it no longer names this object's own temporary file.
 */
#include "file_output.h"
#include "windows_errors.h"

#include "target_rules.h"

#include "wide_text.h"

#include <windows.h>

#include <bcrypt.h>
#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace rozorav::files {

using detail::isSpecialOrFolder;
using detail::nameOf;
using detail::randomHiddenName;
using detail::refusalFor;

namespace {

Outcome systemFailure(int errorNumber) {
    return {Failure::system, errorNumber};
}

// Must run before any other call that could reset the thread's last error.
Outcome lastFailure() {
    return systemFailure(errnoOfWindowsError(GetLastError()));
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

size_t lastSeparator(const std::string &path) {
    return path.find_last_of("/\\");
}

// "C:\dir\name" -> "C:\dir"; "C:\name" -> "C:\"; "name" -> ".".
std::string folderOf(const std::string &path) {
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    // A root keeps its separator: "\name" gives "\", and "C:\name" gives "C:\".
    const bool atRoot = slash == 0 || (slash == 2 && path[1] == ':');
    return path.substr(0, atRoot ? slash + 1 : slash);
}

std::string joined(const std::string &folder, const std::string &name) {
    // "C:\dir" and "a" give "C:\dir\a"; "C:\" and "a" give "C:\a", with no doubled separator.
    return !folder.empty() && isSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::optional<std::wstring> widePath(const std::string &utf8) {
    // An empty path gives nullopt; open() reads nullopt from a non-empty path as unconvertible
    // text (EINVAL).
    if (utf8.empty())
        return std::nullopt;
    return wide::toWide(utf8, wide::kUtf8);
}

// Opens what stands at 'path' itself (a link, not what it leads to) for
// looking only; INVALID_HANDLE_VALUE when nothing can be opened there.
HANDLE openForLooking(const std::wstring &path) {
    // BACKUP_SEMANTICS lets a folder be opened at all, OPEN_REPARSE_POINT opens a link itself, and
    // full sharing keeps the look from blocking other programs.
    return CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

namespace detail {

std::string nameOf(const std::string &path) {
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    return path.substr(slash + 1);
}

bool systemRandom(unsigned char *bytes, size_t size) {
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

} // namespace detail

TargetKind targetKind(const std::string &path) {
    const auto wide = widePath(path);
    if (!wide)
        return TargetKind::missing;
    HANDLE h = openForLooking(*wide);
    if (h == INVALID_HANDLE_VALUE)
        return TargetKind::missing;
    // Devices (NUL, COM1) and pipes are not files on a disk.
    const DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    // Anything not on a disk, or whose information cannot be read, is refused as special.
    if (type != FILE_TYPE_DISK || !known)
        return TargetKind::special;
    // The reparse flag is tested before the folder flag, so a link to a folder counts as a
    // symlink, not as a folder.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TargetKind::symlink;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return TargetKind::folder;
    return TargetKind::regular;
}

std::optional<std::string> symlinkTarget(const std::string &path) {
    if (targetKind(path) != TargetKind::symlink)
        return std::nullopt;
    // wide holds a value here, because targetKind reports symlink only after the same conversion
    // succeeded.
    const auto wide = widePath(path);
    // Without OPEN_REPARSE_POINT this handle follows the link, so the text returned is the full
    // final path of what it leads to.
    HANDLE h = CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring text(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, text.data(), static_cast<DWORD>(text.size()), 0);
    // When the buffer is too small, the return value is the size needed, including the terminator;
    // the buffer is resized and the call repeated once.
    if (n >= text.size()) {
        text.resize(n);
        n = GetFinalPathNameByHandleW(h, text.data(), static_cast<DWORD>(text.size()), 0);
    }
    CloseHandle(h);
    if (n == 0 || n >= text.size())
        return std::nullopt;
    text.resize(n);
    // "\\?\C:\a" becomes "C:\a".
    if (text.rfind(L"\\\\?\\", 0) == 0)
        text.erase(0, 4);
    return wide::fromWide(text, wide::kUtf8);
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::discard() {
    // _close also closes the Win32 handle that the descriptor owns.
    if (fd_ >= 0)
        _close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty())
        if (const auto wide = widePath(temporaryPath_))
            DeleteFileW(wide->c_str());
    temporaryName_.clear();
    temporaryPath_.clear();
}

Outcome AtomicFile::open(const std::string &targetPath, bool replaceExisting,
                         std::optional<mode_t>) {
    // Drops any earlier temporary file, so reopening leaves nothing behind.
    discard();
    if (targetPath.empty())
        return systemFailure(ENOENT);
    if (!widePath(targetPath))
        return systemFailure(EINVAL);
    if (const Outcome check = checkTarget(targetPath, replaceExisting); !check.ok())
        return check;
    replaceExisting_ = replaceExisting;
    name_ = nameOf(targetPath);
    const std::string folder = folderOf(targetPath);

    HANDLE h = INVALID_HANDLE_VALUE;
    // Up to 100 random names are tried if a name is taken; any other error stops the loop at once.
    // Share mode 0 keeps other programs out of the file while it is written.
    for (int attempt = 0; h == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporaryName_ = randomHiddenName();
        temporaryPath_ = joined(folder, temporaryName_);
        h = CreateFileW(widePath(temporaryPath_)->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        const Outcome failure = lastFailure();
        // Cleared so that discard() never deletes a file this object did not create, such as one
        // whose name was already taken on the last try.
        temporaryName_.clear();
        temporaryPath_.clear();
        return failure;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    // On failure the descriptor does not own the handle, so the handle is closed here before
    // discard() deletes the file.
    if (fd_ < 0) {
        CloseHandle(h);
        discard();
        return systemFailure(EMFILE);
    }
    written_ = 0;
    writebackStart_ = 0;
    return {};
}

Outcome AtomicFile::write(std::span<const uint8_t> bytes) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    while (!bytes.empty()) {
        // WriteFile takes a DWORD length, so large spans go in chunks of at most 1 GiB; 3 GiB
        // takes three calls. A partial write advances the span by n.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, bytes.data(), want, &n, nullptr))
            return lastFailure();
        bytes = bytes.subspan(n);
        appended(n);
    }
    return {};
}

void AtomicFile::appended(uint64_t count) {
    // Windows writes back on its own; FlushFileBuffers at commit waits for it.
    written_ += count;
    writebackStart_ = written_;
}

Outcome AtomicFile::commit() {
    // Every failure path discards, so the temporary file never survives a failed commit.
    auto fail = [this](Outcome outcome) {
        discard();
        return outcome;
    };
    if (fd_ < 0)
        return fail(systemFailure(EBADF));
    // Flushing before the rename ensures the name never points at content that is not yet on disk.
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd_))))
        return fail(lastFailure());
    const int closed = _close(fd_);
    // Set before checking the result, so discard() does not close the descriptor a second time.
    fd_ = -1;
    if (closed != 0)
        return fail(systemFailure(EIO));
    // What stands at the target may have changed since open(): check again.
    const std::string target = joined(folderOf(temporaryPath_), name_);
    const TargetKind kind = targetKind(target);
    if (isSpecialOrFolder(kind))
        return fail(refusalFor(kind));
    if (!replaceExisting_ && kind != TargetKind::missing)
        return fail({Failure::exists, 0});
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name already taken.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replaceExisting_ ? MOVEFILE_REPLACE_EXISTING : DWORD{0});
    if (!MoveFileExW(widePath(temporaryPath_)->c_str(), widePath(target)->c_str(), flags)) {
        const DWORD error = GetLastError();
        // A file created at the target after the check above and before the move is reported as
        // exists.
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return fail({Failure::exists, 0});
        return fail(systemFailure(errnoOfWindowsError(error)));
    }
    // Cleared before discard() because the moved file is now the target, which must not be
    // deleted.
    temporaryName_.clear();
    temporaryPath_.clear();
    discard();
    return {};
}

} // namespace rozorav::files
