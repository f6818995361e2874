#include "kernel/core/file_reading.h"

#include "wide_text.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace kcore {

int openForReading(const std::string &utf8Path) {
    const auto wide = rozorav::wide::toWide(utf8Path, rozorav::wide::kUtf8);
    if (!wide) {
        errno = ENOENT;
        return -1;
    }
    return ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// What the system can still commit: a larger allocation would fail halfway.
uint64_t availableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullAvailPageFile;
}

} // namespace kcore
