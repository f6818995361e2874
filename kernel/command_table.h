// The commands the program runs through the command service, registered in
// one table keyed by command number: each with its argument kinds and body.
#pragma once

#include "call_checks.h"

#include <string_view>

namespace kcore {

// A command's work once its arguments fit their kinds. Sets `result` and
// returns KC_OK, or KC_FAILED with a reason text (commandFailed).
using CommandBody = int32_t (*)(const Args &args, kc_value *result);

struct Command {
    int32_t number; // KC_CMD_*
    ArgKinds args;
    CommandBody body;
};

// Runs command `number`: KC_BAD_CALL for an unknown command, a null result or
// arguments that do not fit; otherwise what its body returns.
int32_t runCommand(int32_t number, const kc_value *args, uint32_t count, kc_value *result);

// Sets `result` to a new text holding `reasonUtf8` in GBK and returns KC_FAILED.
int32_t commandFailed(kc_value *result, std::string_view reasonUtf8);

} // namespace kcore
