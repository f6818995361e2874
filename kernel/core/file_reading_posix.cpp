#include "kernel/core/file_reading.h"

#include <cstdio>

namespace kcore {

// MemAvailable of /proc/meminfo: what can be used without swapping out the rest.
uint64_t availableMemory() {
    std::FILE *f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return UINT64_MAX;
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(f);
    return found ? static_cast<uint64_t>(kib) * 1024 : UINT64_MAX;
}

} // namespace kcore
