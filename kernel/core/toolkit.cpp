// The one toolkit registered, and the session's calls (kernel_session.h) on it.
#include "kernel/core/toolkit.h"

#include "kernel/core/command_bodies.h"
#include "kernel/core/kernel_session.h"

#include <cstdio>
#include <cstdlib>

namespace kcore {
namespace {

// The toolkit passed to the latest useToolkit call, or null until then; toolkit() aborts while it
// is still null.
Toolkit *registered = nullptr;

} // namespace

// Only the address is kept, so `toolkit` must outlive every later call; calling again replaces the
// earlier toolkit.
void useToolkit(Toolkit &toolkit) {
    registered = &toolkit;
}

// Every session call below except command reaches its toolkit here, so calling one before
// useToolkit prints the message to stderr and aborts instead of returning.
Toolkit &toolkit() {
    if (!registered) {
        std::fprintf(stderr, "rozorav: the kernel library has no toolkit to show its window\n");
        std::abort();
    }
    return *registered;
}

namespace session {

// The parts are moved on to the toolkit, which fills the program's service slots and keeps its
// handlers and units.
bool take(ProgramParts parts, std::string *why) {
    return toolkit().take(std::move(parts), why);
}
// Commands go to runCommand, not straight to the toolkit; their bodies reach the toolkit through
// the session calls in this namespace.
int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return runCommand(cmd, args, count, result);
}
int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    return toolkit().readProperty(window, control, property, out);
}
int32_t writeProperty(uint32_t window, uint32_t control, int32_t property, const kc_value *value) {
    return toolkit().writeProperty(window, control, property, value);
}
void exitProgram(int32_t code) {
    // Toolkit::exitProgram is declared [[noreturn]], and the abort after it keeps this wrapper
    // from returning to the program in any case.
    toolkit().exitProgram(code);
    std::abort(); // not reached: the toolkit ends the process
}
int32_t runMessageLoop() {
    return toolkit().runMessageLoop();
}
int32_t showStartupWindow() {
    return toolkit().showStartupWindow();
}
void registerShutdown(kc_routine routine) {
    toolkit().registerShutdown(routine);
}
int32_t runJob(kc_job job, void *context) {
    return toolkit().runJob(job, context);
}
bool isDialog(uint32_t control) {
    return toolkit().isDialog(control);
}
void showMessage(std::string_view gbk) {
    toolkit().showMessage(gbk);
}
void offerToOpen(std::string_view gbk, std::string_view pathGb18030) {
    toolkit().offerToOpen(gbk, pathGb18030);
}
bool offerChoice(std::string_view gbk, std::string_view choiceGbk) {
    return toolkit().offerChoice(gbk, choiceGbk);
}
bool chooseFile(uint32_t dialog) {
    return toolkit().chooseFile(dialog);
}
int popupMenu(const std::vector<std::string> &itemsGbk) {
    return toolkit().popupMenu(itemsGbk);
}
void closeWindow() {
    toolkit().closeWindow();
}
void openAtStart(std::vector<std::string> pathsGb18030) {
    toolkit().openAtStart(std::move(pathsGb18030));
}

} // namespace session
} // namespace kcore
