/*
 * Finds the viewer executable in the folder of this process's own executable and starts it with a
 * command line built so that CommandLineToArgvW returns the program name, "--" and each file
 * unchanged. startDetached builds that line with commandLine, which quotes each file through
 * appendQuoted, then hands it to CreateProcessW without waiting.
 */
#include "runtime/viewer_start/viewer_process.h"

#include "windows_errors.h"

#include <windows.h>

namespace rozorav::viewer_start {

void appendQuoted(std::wstring &line, const wchar_t *argument) {
    line += L" \"";
    size_t backslashes = 0;
    for (const wchar_t *c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as literal unless a quote follows. Before a quote they are doubled and
        // one more is added to escape it, so a\"b becomes a\\\"b.
        line.append(*c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += *c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &files) {
    // The program's name opens the line: a space before it would be read as
    // an empty name, and the program's own path as the first file.
    std::wstring line = L"\"" + program + L"\" --";
    for (const std::wstring &file : files)
        appendQuoted(line, file.c_str());
    return line;
}

NativeText viewerBesideProgram() {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call is retried.
        if (n < program.size()) {
            program.resize(n);
            break;
        }
        program.resize(program.size() * 2);
    }
    // With no separator, npos + 1 wraps to 0 and the whole name is erased.
    program.erase(program.find_last_of(L"\\/") + 1);
    return program + L"rozorav-view.exe";
}

int startDetached(const NativeText &program, const std::vector<NativeText> &files) {
    std::wstring line = commandLine(program, files);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return files::errnoOfWindowsError(GetLastError());
    // Both handles are closed at once, so this process keeps nothing of the viewer.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace rozorav::viewer_start
