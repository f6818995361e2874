// The native entry point's work: find the kernel library, load it, ask it for
// its start routine and hand that routine the program image.
#pragma once

#include "win_layer.h"

#include <cstddef>

namespace rozorav::launcher {

// The one failure message and its caption.
inline constexpr const char *failureText =
    "Not found the kernel library or the kernel library is invalid!";
inline constexpr const char *failureCaption = "Error";

// Bytes of the character that starts at `at` in the GB18030 text `text` of
// `length` bytes: 1, 2 or 4; 1 for a byte that starts no valid sequence.
std::size_t characterLength(const char *text, std::size_t at, std::size_t length);

// Where the executable's folder ends in its full path `path` of `length`
// bytes: the index just after the last path separator that starts a
// character at or before `length` - 6 (the program's file name being taken to
// be at least five characters long), or 0 when there is none.
std::size_t folderEnd(const char *path, std::size_t length);

// Whether the GB18030 text `path` of `length` bytes ends with a path
// separator that is a character of its own.
bool endsWithSeparator(const char *path, std::size_t length);

// Fills `path` with the executable's folder, trailing '/' included; empty
// when the executable's path cannot be read.
void moduleFolder(win::PathBuffer &path);

// Looks for the kernel library, first "kcore.rtl" beside the executable, then
// "kcore.rtx" in the runtime's install folder named by the per-user registry,
// and starts it with the program image. Does not return when the kernel
// library takes over; ends the process with 0 if its start routine returns.
// Returns -1 after telling the user when no valid kernel library was found.
int start();

} // namespace rozorav::launcher
