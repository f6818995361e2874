// The kernel's bodies of the commands, one per entry of the command list
// (kc_command_list.h) under the entry's body name, in the files of their
// kind: data_commands.cpp (files and byte buffers), window_commands.cpp (the
// window and its dialogs), random_numbers.cpp, dropped_files.cpp. Their
// arguments have been checked against the list's kinds when a body runs.
#pragma once

#include "kernel/core/command_table.h"

#include "kernel/core/kernel_texts.h"

namespace kcore {

namespace commands {
#define KCORE_DECLARE_BODY(number, name, body, kinds, doing, contract)                             \
    int32_t body(const Args &args, kc_value *result);
KC_COMMAND_LIST(KCORE_DECLARE_BODY)
#undef KCORE_DECLARE_BODY
} // namespace commands

// Runs command `number` with the kernel's bodies, after the table's checks.
int32_t runCommand(int32_t number, const kc_value *args, uint32_t count, kc_value *result);

// Sets `result` to a new text holding `reason` and returns KC_FAILED.
int32_t commandFailed(kc_value *result, KernelText reason);

} // namespace kcore
