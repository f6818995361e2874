// The commands the program runs through the command service, one row each
// from the command list (kc_command_list.h): its number, the kinds of its
// arguments and which body does the work. The kernel and the fake kernel run
// calls through this one table and its checks, each with bodies of its own.
#pragma once

#include "kernel/core/call_checks.h"

namespace kcore {

// A command's work once its arguments fit their kinds. Sets `result` and
// returns KC_OK, or KC_FAILED with a reason text.
using CommandBody = int32_t (*)(const Args &args, kc_value *result);

// One body per command of the list, under the list's body name.
struct CommandBodies {
#define KCORE_BODY_SLOT(number, name, body, kinds, doing, contract) CommandBody body = nullptr;
    KC_COMMAND_LIST(KCORE_BODY_SLOT)
#undef KCORE_BODY_SLOT
};

// Runs command `number` with `bodies`: KC_BAD_CALL for an unknown command, a
// command without a body, a null result or arguments that do not fit
// (`isDialog` tells a dialog control); otherwise what its body returns.
int32_t runCommand(const CommandBodies &bodies, IsDialog isDialog, int32_t number,
                   const kc_value *args, uint32_t count, kc_value *result);

// The kinds of command `number`'s arguments; null for an unknown command.
const ArgKinds *argumentKinds(int32_t number);

} // namespace kcore
