#include "file_input.h"

namespace rozorav::files {

// Windows has no pseudo file systems whose files misreport their size.
bool sizeIsReliable(int, const struct stat &info) {
    return S_ISREG(info.st_mode) && info.st_size > 0;
}

// The C runtime gives whole seconds only.
bool sameVersion(const struct stat &before, const struct stat &after) {
    return before.st_size == after.st_size && before.st_mtime == after.st_mtime;
}

} // namespace rozorav::files
