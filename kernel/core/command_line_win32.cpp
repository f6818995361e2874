// The files named when the program was started, from the process's own
// command line in UTF-16.
#include "kernel/core/command_line.h"

#include "wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <string_view>

namespace kcore {

std::vector<std::string> filesNamedOnCommandLine() {
    std::vector<std::string> files;
    int count = 0;
    LPWSTR *args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args)
        return files;
    bool optionsEnded = false;
    for (int i = 1; i < count; ++i) {
        if (!optionsEnded && std::wstring_view(args[i]) == L"--")
            optionsEnded = true;
        else if (auto path = rozorav::wide::pathFromWide(args[i]); path && !path->empty())
            files.push_back(std::move(*path));
    }
    LocalFree(args);
    return files;
}

} // namespace kcore
