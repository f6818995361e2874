// The terminal that rozorav-cli's standard error shows on: how wide it is,
// the one line that progress rewrites in place, and that line cleared when
// the user interrupts the tool. POSIX in terminal.cpp, Windows in
// terminal_win32.cpp.
#pragma once

#include <string_view>

namespace rozorav::cli {

// The width of standard error's terminal in columns: asked of the terminal
// (or console) each time, so that a resize is followed; the COLUMNS variable
// where it cannot say; 80 where neither does.
int terminalColumns();

// The COLUMNS variable's width, or 80: for terminalColumns() where the
// terminal cannot say.
int columnsFromEnvironment();

// The status line at the foot of standard error. Safe from any thread.
class StatusLine {
  public:
    // Replaces what the line shows with `text` (in textEncoding()), which the
    // caller has fitted to terminalColumns().
    static void show(std::string_view text);
    // Empties the line, if it shows anything.
    static void clear();
};

// Call first thing, before any other thread starts: from now on an interrupt
// (Ctrl+C) clears the status line before it ends the tool. On POSIX the tool
// then ends by the signal itself, after the handlers in force at that moment
// ran (the one that puts the terminal's echo back, the one that removes a
// named temporary file), so that a shell sees status 130 and a script's loop
// stops; on Windows it ends with status 130.
void clearStatusLineOnInterrupt();

} // namespace rozorav::cli
