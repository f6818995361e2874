#include "file_input.h"

#include "wide_text.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace rozorav::files {

// Windows' files never wait for a writer.
int openForReading(const std::string &utf8Path, bool) {
    const auto wide = wide::toWide(utf8Path, wide::kUtf8);
    if (!wide || wide->empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// Windows has no pseudo file systems whose files misreport their size.
bool sizeIsReliable(int, const struct stat &info) {
    return S_ISREG(info.st_mode) && info.st_size > 0;
}

// The C runtime gives whole seconds only.
bool sameVersion(const struct stat &before, const struct stat &after) {
    return before.st_size == after.st_size && before.st_mtime == after.st_mtime;
}

} // namespace rozorav::files
