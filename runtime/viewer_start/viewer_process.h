// The viewer, rozorav-view, is a program of its own beside the window's
// program: what the launcher's `--view` and the kernel library share to
// start it.
#pragma once

#include <string>

namespace rozorav::viewer_start {

#ifdef _WIN32
// Appends a space and `argument` quoted as CommandLineToArgvW reads it back:
// in quotes, with the backslashes before a quote doubled.
void appendQuoted(std::wstring &line, const wchar_t *argument);
#endif

} // namespace rozorav::viewer_start
