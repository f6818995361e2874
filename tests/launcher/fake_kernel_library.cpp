// A stand-in for the kernel library, built three ways (FAKE_KIND):
//   1 valid   - GetStartUp hands out a start routine that reports and returns
//   2 bare    - no GetStartUp export at all
//   3 refuse  - GetStartUp answers 0
// Each step is told on standard error, unbuffered, so a test sees the order of
// loading, start-up, unloading and the launcher's own message.

#include "kcore_abi.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#if FAKE_KIND == 1
#define FAKE_NAME "valid"
#elif FAKE_KIND == 2
#define FAKE_NAME "bare"
#elif FAKE_KIND == 3
#define FAKE_NAME "refuse"
#else
#error "FAKE_KIND must be 1, 2 or 3"
#endif

namespace {

[[maybe_unused]] std::string number(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

void tell(const std::string &what) {
    const std::string line = "[fake " FAKE_NAME "] " + what + "\n";
    [[maybe_unused]] const ssize_t written = ::write(2, line.data(), line.size());
}

__attribute__((constructor)) void loaded() {
    Dl_info info{};
    ::dladdr(reinterpret_cast<void *>(&tell), &info);
    tell(std::string("loaded from ") + (info.dli_fname ? info.dli_fname : "?"));
}

__attribute__((destructor)) void unloaded() {
    tell("unloaded");
}

#if FAKE_KIND == 1
// Folders of the per-user registry still open in this process: a key the
// launcher forgot to close shows here.
int openInstallKeys() {
    int count = 0;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    const std::string suffix = "/Ravodir/Runtime/Install";
    while (const dirent *entry = ::readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string path(target, std::size_t(length));
        if (path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            ++count;
    }
    ::closedir(fds);
    return count;
}

void startProgram(const void *program) {
    const bool image = program && std::memcmp(program, "WJ\0\0", 4) == 0;
    tell(std::string("started with ") + (image ? "the program image" : "something else") +
         ", open install keys " + number(openInstallKeys()));
}
#endif

} // namespace

#if FAKE_KIND != 2
extern "C" __attribute__((visibility("default"))) kc_start_routine GetStartUp(int32_t key) {
    tell("asked with " + number(key));
#if FAKE_KIND == 1
    return key == KC_STARTUP_KEY ? &startProgram : nullptr;
#else
    return nullptr;
#endif
}
#endif
