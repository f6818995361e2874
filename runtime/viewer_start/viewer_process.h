// The viewer, rozorav-view, is a program of its own beside the window's
// program: finding it and starting it on files, without waiting for it. The
// launcher's `--view` and the kernel library's view command both use this.
#pragma once

#include <string>
#include <vector>

namespace rozorav::viewer_start {

#ifdef _WIN32
// Windows' own calls take UTF-16.
using NativeText = std::wstring;
#else
// File names as the system holds them.
using NativeText = std::string;
#endif

// The viewer's file in the folder of this process's program file (the
// executable, not a library it loaded); empty when that file cannot be found.
NativeText viewerBesideProgram();

// Starts `program` with "--" and then `files`, so that no file is taken for an
// option: never through a shell, and without waiting for it. Nothing of the
// started program is left for this process to reap. 0 when it started, else
// the errno value that says why not (on Windows, the nearest one to Windows'
// own error).
int startDetached(const NativeText &program, const std::vector<NativeText> &files);

#ifdef _WIN32
// Appends a space and `argument` quoted as CommandLineToArgvW reads it back:
// in quotes, with the backslashes before a quote doubled.
void appendQuoted(std::wstring &line, const wchar_t *argument);

// The command line startDetached gives `program`: itself, "--", the files.
std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &files);
#endif

} // namespace rozorav::viewer_start
