// The service table: plain C entry points over the session.
#include "blocks.h"
#include "session.h"

#include <cstdio>
#include <cstdlib>

namespace kcore {
namespace {

// Prints the code to standard error, with a spelled-out meaning only for code 1, then ends the
// process with status 255 straight away, without going through Session::exitProgram.
void runtimeError(int32_t code) {
    std::fprintf(stderr, "rozorav: runtime error %d%s\n", code,
                 code == 1 ? ": array index out of range" : "");
    std::exit(255);
}

// Each entry below forwards to the one Session that Session::get hands out, so the table's plain C
// functions need no state of their own.
int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return Session::get().command(cmd, args, count, result);
}

int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    return Session::get().readProperty(window, control, property, out);
}

int32_t writeProperty(uint32_t window, uint32_t control, int32_t property, const kc_value *value) {
    return Session::get().writeProperty(window, control, property, value);
}

void *allocate(uint64_t size) { return allocateBlock(size); }
void release(const void *block) { releaseBlock(block); }
void exitProgram(int32_t code) { Session::get().exitProgram(code); }
// The argument is ignored.
int32_t messageLoop(int32_t) { return Session::get().runMessageLoop(); }
int32_t showStartupWindow() { return Session::get().showStartupWindow(); }
void registerShutdown(kc_routine routine) { Session::get().registerShutdown(routine); }

} // namespace

// Zero-initialised, so a field not set below stays null; version and size let the program check
// which table layout it received.
kc_services serviceTable() {
    kc_services t{};
    t.version = KC_ABI_VERSION;
    t.size = sizeof(kc_services);
    t.runtime_error = &runtimeError;
    t.command = &command;
    t.read_property = &readProperty;
    t.write_property = &writeProperty;
    t.allocate = &allocate;
    t.release = &release;
    t.exit = &exitProgram;
    t.message_loop = &messageLoop;
    t.show_startup_window = &showStartupWindow;
    t.register_shutdown = &registerShutdown;
    return t;
}

} // namespace kcore
