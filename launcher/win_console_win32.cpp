#include "win_layer.h"

#include "wide_text.h"

#include <windows.h>

#include <string>

namespace rozorav::win {

namespace {

// A console takes the text as UTF-16; a pipe or a file its bytes, with the
// CR LF line ends of Windows tools.
bool writeAll(HANDLE out, const std::string &text) {
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        const std::optional<std::wstring> wide = wide::toWide(text, wide::kGbk);
        return wide &&
               WriteConsoleW(out, wide->data(), static_cast<DWORD>(wide->size()), &written,
                             nullptr) &&
               written == wide->size();
    }
    std::string lines;
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
           written == lines.size();
}

} // namespace

bool printText(const char *text, const char *caption) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN)
        return writeAll(out, text);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        bool written = false;
        if (console != INVALID_HANDLE_VALUE) {
            // cmd does not wait for a window program and has shown its prompt
            // already: the text starts on a line of its own.
            written = writeAll(console, std::string("\n") + text);
            CloseHandle(console);
        }
        FreeConsole();
        if (written)
            return true;
    }
    infoBox(text, caption);
    return true;
}

} // namespace rozorav::win
