#include "terminal.h"

#include <windows.h>

namespace rozorav::cli {

int terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) &&
        info.srWindow.Right >= info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return columnsFromEnvironment();
}

namespace {

// Runs on a thread of its own that the system starts for the event, so it
// may take the line's lock. The handler that puts the console's echo back,
// registered later, has run before it.
BOOL WINAPI clearLineOnBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    StatusLine::clear();
    ExitProcess(130);
}

} // namespace

void clearStatusLineOnInterrupt() {
    SetConsoleCtrlHandler(clearLineOnBreak, TRUE);
}

} // namespace rozorav::cli
