// The module's only export: the start-up entry the launcher looks up.
#include "kernel/core/command_line.h"
#include "kernel/core/image_loader.h"
#include "kernel/core/kernel_session.h"
#include "kernel/core/toolkit.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The program loaded by GetStartUp, waiting for its start routine.
kcore::ProgramParts loaded;
const void *loadedImage = nullptr;

// Takes the program over; returns only when it cannot be started.
void startProgram(const void *image) {
    std::string why;
    if (!loadedImage || image != loadedImage) {
        std::fprintf(stderr, "rozorav: the kernel library was handed another program image\n");
        return;
    }
    if (!kcore::toolkit().ensureApplication(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(1);
    }
    kc_event_handler start = loaded.start;
    if (!kcore::session::take(std::move(loaded), &why)) {
        std::fprintf(stderr, "rozorav: %s\n", why.c_str());
        return;
    }
    kcore::session::openAtStart(kcore::filesNamedOnCommandLine());
    start(0, 0, 0);
}

} // namespace

// Loads and checks the program image before handing out the start routine,
// so a damaged image takes the launcher's failure path.
#ifdef _WIN32
#define KCORE_EXPORT __declspec(dllexport)
#else
#define KCORE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KCORE_EXPORT kc_start_routine GetStartUp(int32_t key) {
    if (key != KC_STARTUP_KEY)
        return nullptr;
    kcore::useToolkit(kcore::moduleToolkit());
    const kc_native_table *native = kcore::exportedNativeTable();
    std::string why;
    if (!kcore::loadProgram(native ? native->image : nullptr, native, &loaded, &why)) {
        std::fprintf(stderr, "rozorav: %s\n", why.c_str());
        return nullptr;
    }
    loadedImage = native->image;
    return &startProgram;
}
