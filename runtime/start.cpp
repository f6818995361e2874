#include "program_state.h"

#include <cfenv>
#include <cstdio>
#include <cstdlib>

namespace rozorav {

ProgramState state;

namespace {

// Nothing in the table may be called until it is known to be laid out as
// this program expects: a kernel library of another version is refused, as
// a missing one is.
void requireServiceTableOfThisVersion() {
    if (services.version == KC_ABI_VERSION && services.size == sizeof(kc_services))
        return;
    std::fprintf(stderr,
                 "Error: the kernel library is of another version (its service table: version "
                 "%u, %u bytes; this program needs version %u, %zu bytes)!\n",
                 services.version, services.size, KC_ABI_VERSION, sizeof(kc_services));
    std::exit(255);
}

} // namespace

extern "C" void rozorav_shutdown(void) {
    state.loadedFile.release();
    state.headBytes.release();
    state.tailBytes.release();
    state.protectedBytes.release();
}

extern "C" void rozorav_start(void (*beforeLoop)(void)) {
    requireServiceTableOfThisVersion();
    // Default floating-point state: exceptions masked, round to nearest.
    // The layout and the encrypt command truncate explicitly where they convert.
    std::fesetenv(FE_DFL_ENV);
    services.register_shutdown(&rozorav_shutdown);
    services.show_startup_window();
    if (beforeLoop)
        beforeLoop();
    services.message_loop(0);
    services.exit(0);
}

} // namespace rozorav
