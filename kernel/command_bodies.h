// The bodies of the commands; command_table.cpp names each under its number
// with the kinds of its arguments, which have been checked when a body runs.
#pragma once

#include "command_table.h"

namespace kcore::commands {

// Files and byte buffers (data_commands.cpp).
int32_t readFile(const Args &args, kc_value *result);
int32_t writeFile(const Args &args, kc_value *result);
int32_t bufferLength(const Args &args, kc_value *result);
int32_t leftPart(const Args &args, kc_value *result);
int32_t rightPart(const Args &args, kc_value *result);
int32_t textToBuffer(const Args &args, kc_value *result);
int32_t splitBuffer(const Args &args, kc_value *result);

// The window and its dialogs (window_commands.cpp).
int32_t messageBox(const Args &args, kc_value *result);
int32_t colour(const Args &args, kc_value *result);
int32_t showDialog(const Args &args, kc_value *result);
int32_t closeWindow(const Args &args, kc_value *result);

// Random numbers (random_numbers.cpp).
int32_t seedRandom(const Args &args, kc_value *result);
int32_t randomInteger(const Args &args, kc_value *result);

// The files of the drop being handled (dropped_files.cpp).
int32_t droppedFiles(const Args &args, kc_value *result);

} // namespace kcore::commands
