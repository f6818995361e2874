// `rozorav --view`: the viewer is a program of its own beside this one,
// started with the files given (from the wide command line, so that any name
// passes) and left to run.
#include "options.h"

#include "runtime/viewer_start/viewer_process.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace rozorav::launcher {
namespace {

void tell(const std::wstring &text) {
    MessageBoxW(nullptr, text.c_str(), L"Rozorav", MB_OK | MB_ICONERROR);
}

} // namespace

int startViewer(int, char **) {
    const std::wstring viewer = viewer_start::viewerBesideProgram();
    if (viewer.empty()) {
        tell(L"Rozorav cannot find its own program file.");
        return 1;
    }
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> files;
    bool optionsEnded = false, viewTaken = false;
    for (int i = 1; arguments && i < count; ++i) {
        const std::wstring argument = arguments[i];
        if (!optionsEnded && argument == L"--")
            optionsEnded = true;
        else if (!optionsEnded && !viewTaken && argument == L"--view")
            viewTaken = true;
        else
            files.push_back(argument);
    }
    LocalFree(arguments);
    if (viewer_start::startDetached(viewer, files) != 0) {
        tell(L"Rozorav cannot start its viewer:\n" + viewer);
        return 1;
    }
    return 0;
}

} // namespace rozorav::launcher
