// The launcher's message box for tests on Windows: the box is told on standard
// error, style included, instead of waiting for a click no one makes.
#include "win_layer.h"

#include <windows.h>

#include <string>

namespace rozorav::win {

void errorBox(const char *text, const char *caption) {
    const std::string line = std::string("MessageBox style ") +
                             std::to_string(MB_OK | MB_ICONERROR) + ", caption \"" + caption +
                             "\": " + text + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

} // namespace rozorav::win
