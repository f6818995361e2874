// The launcher's message boxes for tests on Windows: each box is told on
// standard error, style included, instead of waiting for a click no one makes.
#include "win_layer.h"

#include <windows.h>

#include <string>

namespace rozorav::win {

namespace {

void record(unsigned style, const char *text, const char *caption) {
    const std::string line = std::string("MessageBox style ") + std::to_string(style) +
                             ", caption \"" + caption + "\": " + text + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

} // namespace

void errorBox(const char *text, const char *caption) {
    record(MB_OK | MB_ICONERROR, text, caption);
}

void infoBox(const char *text, const char *caption) {
    record(MB_OK | MB_ICONINFORMATION, text, caption);
}

} // namespace rozorav::win
