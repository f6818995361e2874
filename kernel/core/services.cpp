// The service table: plain C entry points over the session, one for each
// service of the list (kc_service_list.h), under the service's own name.
#include "kernel/core/blocks.h"
#include "kernel/core/kernel_session.h"

#include <cstdio>
#include <cstdlib>

namespace kcore {
namespace entry {

// Prints the code on standard error and ends the process with 255 at once. It does not pass
// through session::exitProgram. Codes other than 1 and 2 print no description.
void runtime_error(int32_t code) {
    const char *what = code == 1   ? ": array index out of range"
                       : code == 2 ? ": a kernel service refused a call of the program"
                                   : "";
    std::fprintf(stderr, "rozorav: runtime error %d%s\n", code, what);
    std::exit(255);
}

int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return session::command(cmd, args, count, result);
}

int32_t read_property(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    return session::readProperty(window, control, property, out);
}

int32_t write_property(uint32_t window, uint32_t control, int32_t property, const kc_value *value) {
    return session::writeProperty(window, control, property, value);
}

void *allocate(uint64_t size) {
    return allocateBlock(size);
}
void release(const void *block) {
    releaseBlock(block);
}
// Each entry carries its service's own name, so serviceTable's list macro can take &entry::name.
// This one shares its name with the C library's exit, which is why runtime_error spells std::exit.
void exit(int32_t code) {
    session::exitProgram(code);
}
// The service's integer argument is ignored.
int32_t message_loop(int32_t) {
    return session::runMessageLoop();
}
int32_t show_startup_window() {
    return session::showStartupWindow();
}
void register_shutdown(kc_routine routine) {
    session::registerShutdown(routine);
}
int32_t run_job(kc_job job, void *context) {
    return session::runJob(job, context);
}

} // namespace entry

// Stamps the version and size so a program can check the table, then points every service the list
// names at its entry.
kc_services serviceTable() {
    kc_services t{};
    t.version = KC_ABI_VERSION;
    t.size = sizeof(kc_services);
// Numbers the list leaves empty get no entry and stay null from the zeroed table.
#define KCORE_FILL(number, name, result, parameters, contract) t.name = &entry::name;
#define KCORE_LEAVE_EMPTY(number)
    KC_SERVICE_LIST(KCORE_FILL, KCORE_LEAVE_EMPTY)
#undef KCORE_FILL
#undef KCORE_LEAVE_EMPTY
    return t;
}

// The version and size always come from `all`, even when `wanted` is empty. A wanted number that
// has no service in the list copies nothing.
kc_services slotsNamed(const std::set<uint32_t> &wanted, const kc_services &all) {
    kc_services t{};
    t.version = all.version;
    t.size = all.size;
// A slot is copied only when its number is wanted. Every other slot stays null even when `all`
// fills it.
#define KCORE_COPY_IF_WANTED(number, name, result, parameters, contract)                           \
    if (wanted.count(number))                                                                      \
        t.name = all.name;
#define KCORE_LEAVE_EMPTY(number)
    KC_SERVICE_LIST(KCORE_COPY_IF_WANTED, KCORE_LEAVE_EMPTY)
#undef KCORE_COPY_IF_WANTED
#undef KCORE_LEAVE_EMPTY
    return t;
}

} // namespace kcore
