// The module's only export: the start-up entry the launcher looks up.
#include "session.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Takes the program over; returns only when it cannot be started.
void startProgram(const void *image) {
    std::string why;
    if (!kcore::ensureApplication(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(1);
    }
    auto *program = static_cast<const kc_program *>(image);
    if (!kcore::Session::get().take(program, &why)) {
        std::fprintf(stderr, "rozorav: %s\n", why.c_str());
        return;
    }
    program->start();
}

} // namespace

extern "C" __attribute__((visibility("default"))) kc_start_routine GetStartUp(int32_t key) {
    return key == KC_STARTUP_KEY ? &startProgram : nullptr;
}
