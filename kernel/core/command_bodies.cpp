/*
 * Builds the kernel's table of command bodies once from the command list, then runs each command
 * through the shared checks, with the session answering which controls are dialogs.
 */
#include "kernel/core/command_bodies.h"

#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/kernel_session.h"

namespace kcore {
namespace {

#define KCORE_KERNEL_BODY(number, name, body, kinds, doing, contract) b.body = &commands::body;
CommandBodies kernelBodies() {
    CommandBodies b;
    KC_COMMAND_LIST(KCORE_KERNEL_BODY)
    return b;
}
#undef KCORE_KERNEL_BODY

} // namespace

int32_t runCommand(int32_t number, const kc_value *args, uint32_t count, kc_value *result) {
    // Built on the first call and kept for the rest of the process.
    static const CommandBodies bodies = kernelBodies();
    return runCommand(bodies, &session::isDialog, number, args, count, result);
}

int32_t commandFailed(kc_value *result, KernelText reason) {
    *result = rozorav::values::text(newText(kernelText(reason)));
    return KC_FAILED;
}

} // namespace kcore
