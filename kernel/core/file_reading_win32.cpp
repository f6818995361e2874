#include "kernel/core/file_reading.h"

#include <windows.h>

namespace kcore {

// What the system can still commit: a larger allocation would fail halfway.
uint64_t availableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullAvailPageFile;
}

} // namespace kcore
