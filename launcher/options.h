// The two options the launcher answers itself, before any kernel library is
// looked for, so that they never open a window. Every other argument names a
// file for the window; the kernel library reads those from the process's
// command line on its own.
#pragma once

namespace rozorav::launcher {

enum class Option { none, help, version, view };

// The option among the `count` arguments `arguments` (argv, the program's
// own name first): the first exact "--help", "--version" or "--view" before
// any "--".
// Anything else, "./--help" or "--helpx" say, is a file, and so is every
// argument after "--".
Option optionIn(int count, const char *const *arguments);

// The texts printed for each option: a short help, and the name and version.
const char *helpText();
const char *versionText();

// `--view FILE...`: starts the viewer beside this program, rozorav-view,
// with every other argument; returns the exit status when it could not be
// started (it says why).
int startViewer(int count, char **arguments);

// Prints the text of `option` (help or version) for the user who asked, and returns
// the exit status: 0, or 1 when the text could not be written.
int answer(Option option);

} // namespace rozorav::launcher
