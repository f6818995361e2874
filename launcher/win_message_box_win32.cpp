/*
 * Tells the Windows user of an error or of information. errorBox first writes the line to whatever
 * standard error was handed down, then shows a modal error box; infoBox shows only the box. Texts
 * are converted from GBK to UTF-16 for the wide calls.
 */
#include "win_layer.h"

#include "wide_text.h"

#include <windows.h>

#include <string>

namespace rozorav::win {

namespace {

// A program without a console may still have a standard error, handed down
// redirected by whoever started it.
void writeStandardError(const std::string &line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    // A console takes UTF-16 through WriteConsoleW; a pipe or file gets the bytes as they are.
    if (GetConsoleMode(error, &mode)) {
        // A line that cannot be converted writes nothing to the console.
        if (const std::optional<std::wstring> wide = wide::toWide(line, wide::kGbk)) {
            DWORD written = 0;
            WriteConsoleW(error, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
        }
        return;
    }
    DWORD written = 0;
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

} // namespace

void errorBox(const char *text, const char *caption) {
    writeStandardError(std::string(caption) + ": " + text + "\n");
    // A text that cannot be converted gives an empty string, so the box is still shown.
    const std::wstring wideText = wide::toWide(text, wide::kGbk).value_or(L"");
    const std::wstring wideCaption = wide::toWide(caption, wide::kGbk).value_or(L"");
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONERROR);
}

void infoBox(const char *text, const char *caption) {
    const std::wstring wideText = wide::toWide(text, wide::kGbk).value_or(L"");
    const std::wstring wideCaption = wide::toWide(caption, wide::kGbk).value_or(L"");
    MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace rozorav::win
