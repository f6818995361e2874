#include "platform.h"

#include "wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rozorav::jobs {

namespace {

// The console's input mode to put back if Ctrl+C or Ctrl+Break ends the
// tool while echo is off.
HANDLE gConsoleInput = nullptr;
DWORD gSavedMode = 0;
volatile LONG gEchoOff = 0;

BOOL WINAPI restoreEchoOnBreak(DWORD) {
    if (InterlockedCompareExchange(&gEchoOff, 0, 1) == 1)
        SetConsoleMode(gConsoleInput, gSavedMode);
    return FALSE; // the default handler then ends the process
}

HANDLE consoleOf(std::FILE *stream) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

void writeConsole(HANDLE console, std::string_view utf8) {
    const std::optional<std::wstring> wide = wide::toWide(utf8, wide::kUtf8);
    if (!wide)
        return;
    for (std::size_t done = 0; done < wide->size();) {
        DWORD written = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(wide->size() - done, 16384));
        if (!WriteConsoleW(console, wide->data() + done, want, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

} // namespace

void prepareProcess() {
    // Bytes pass as they are: no CR added before LF, no stop at Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The progress line is rewritten in place with terminal sequences.
    if (const HANDLE console = consoleOf(stderr)) {
        DWORD mode = 0;
        if (GetConsoleMode(console, &mode))
            SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

std::optional<std::vector<std::string>> commandLine(int, char **) {
    // main()'s arguments went through the ANSI code page, which may not hold
    // every character of a file name: take them as the system has them.
    int count = 0;
    LPWSTR *wideArguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wideArguments)
        return std::nullopt;
    std::vector<std::string> arguments;
    bool valid = true;
    for (int i = 1; i < count && valid; ++i) {
        std::optional<std::string> utf8 = wide::fromWide(wideArguments[i], wide::kUtf8);
        valid = utf8.has_value();
        if (valid)
            arguments.push_back(std::move(*utf8));
    }
    LocalFree(wideArguments);
    if (!valid)
        return std::nullopt;
    return arguments;
}

const char *textEncoding() {
    return "UTF-8";
}

void useTextEncoding(const char *) {
    // Windows texts are UTF-8 already.
}

Language languageFromEnvironment() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::chinese
                                                                     : Language::english;
}

int openForReading(const std::string &path) {
    const std::optional<std::wstring> wide = wide::toWide(path, wide::kUtf8);
    if (!wide || wide->empty()) {
        errno = ENOENT;
        return -1;
    }
    return _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool isTerminal(std::FILE *stream) {
    return consoleOf(stream) != nullptr;
}

void writeText(std::FILE *stream, std::string_view text) {
    std::fflush(stream);
    if (const HANDLE console = consoleOf(stream)) {
        writeConsole(console, text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

struct HiddenInput::State {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    bool echoOff = false;
};

HiddenInput::HiddenInput() : state_(std::make_unique<State>()) {
    // The console itself, even when standard input or output is redirected.
    state_->input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    state_->output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (state_->input == INVALID_HANDLE_VALUE || !GetConsoleMode(state_->input, &mode)) {
        if (state_->input != INVALID_HANDLE_VALUE)
            CloseHandle(state_->input);
        state_->input = nullptr;
        return;
    }
    gConsoleInput = state_->input;
    gSavedMode = mode;
    SetConsoleCtrlHandler(restoreEchoOnBreak, TRUE);
    InterlockedExchange(&gEchoOff, 1);
    state_->echoOff = true;
    SetConsoleMode(state_->input,
                   (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
}

HiddenInput::~HiddenInput() {
    if (state_->echoOff) {
        if (InterlockedCompareExchange(&gEchoOff, 0, 1) == 1)
            SetConsoleMode(state_->input, gSavedMode);
        SetConsoleCtrlHandler(restoreEchoOnBreak, FALSE);
    }
    if (state_->input)
        CloseHandle(state_->input);
    if (state_->output && state_->output != INVALID_HANDLE_VALUE)
        CloseHandle(state_->output);
}

bool HiddenInput::available() const {
    return state_->input != nullptr;
}

void HiddenInput::show(const std::string &prompt) {
    if (state_->output != INVALID_HANDLE_VALUE)
        writeConsole(state_->output, prompt);
}

bool HiddenInput::readLine(std::string &line) {
    line.clear();
    std::wstring typed;
    bool ended = false;
    while (!ended) {
        wchar_t buffer[256];
        DWORD got = 0;
        if (!ReadConsoleW(state_->input, buffer, 256, &got, nullptr) || got == 0)
            break;
        for (DWORD i = 0; i < got && !ended; ++i) {
            if (buffer[i] == L'\n')
                ended = true;
            else if (buffer[i] != L'\r')
                typed += buffer[i];
        }
    }
    // Without echo the Enter key does not move to the next line.
    if (state_->output != INVALID_HANDLE_VALUE)
        writeConsole(state_->output, "\r\n");
    if (!ended && typed.empty())
        return false;
    std::optional<std::string> utf8 = wide::fromWide(typed, wide::kUtf8);
    SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
    if (!utf8)
        return false;
    line = std::move(*utf8);
    return true;
}

} // namespace rozorav::jobs
