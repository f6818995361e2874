#include "program_state.h"

#include <cfenv>

namespace rozorav {

ProgramState state;

namespace {
// Nothing to prepare yet: a hook that runs before anything else.
void initialise() {}
} // namespace

extern "C" void rozorav_shutdown(void) {
    state.loadedFile.release();
    state.headBytes.release();
    state.tailBytes.release();
    state.protectedBytes.release();
}

extern "C" void rozorav_start(void) {
    // Default floating-point state: exceptions masked, round to nearest.
    // The layout and the encrypt command truncate explicitly where they convert.
    std::fesetenv(FE_DFL_ENV);
    initialise();
    services.register_shutdown(&rozorav_shutdown);
    services.show_startup_window();
    services.message_loop(0);
    services.exit(0);
}

} // namespace rozorav
