// `rozorav --view`: the viewer is a program of its own beside this one,
// started with the files given (from the wide command line, so that any name
// passes) and left to run.
#include "options.h"

#include "runtime/viewer_start/viewer_process.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace rozorav::launcher {
namespace {

using viewer_start::appendQuoted;

void tell(const std::wstring &text) {
    MessageBoxW(nullptr, text.c_str(), L"Rozorav", MB_OK | MB_ICONERROR);
}

} // namespace

int startViewer(int, char **) {
    std::wstring viewer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, viewer.data(), DWORD(viewer.size()));
        if (n == 0) {
            tell(L"Rozorav cannot find its own program file.");
            return 1;
        }
        if (n < viewer.size()) {
            viewer.resize(n);
            break;
        }
        viewer.resize(viewer.size() * 2);
    }
    viewer.erase(viewer.find_last_of(L"\\/") + 1);
    viewer += L"rozorav-view.exe";

    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring line;
    appendQuoted(line, viewer.c_str());
    line += L" --";
    bool optionsEnded = false, viewTaken = false;
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (!optionsEnded && argument == L"--")
            optionsEnded = true;
        else if (!optionsEnded && !viewTaken && argument == L"--view")
            viewTaken = true;
        else
            appendQuoted(line, arguments[i]);
    }
    LocalFree(arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(viewer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        tell(L"Rozorav cannot start its viewer:\n" + viewer);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace rozorav::launcher
