#include "platform.h"

#include "wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// The code page of an encoding named as textEncoding() names it; 0 for none.
unsigned codePageNamed(std::string_view name) {
    if (name == "UTF-8")
        return wide::kUtf8;
    if (name == "GBK")
        return wide::kGbk;
    return 0;
}

// UTF-16 (held in 'text' as bytes) to 'codePage', into guarded memory: as
// wide::fromWide, which refuses a character the code page cannot hold.
bool fromWideSecret(const SecretText &text, unsigned codePage, SecretText &out) {
    out.clear();
    const auto *units = reinterpret_cast<const wchar_t *>(text.view().data());
    const size_t count = text.size() / sizeof(wchar_t);
    if (count == 0)
        return true;
    if (count > INT_MAX || (codePage == wide::kGbk && wide::holdsPrivateUse({units, count})))
        return false;
    const bool holdsAll = codePage == wide::kUtf8;
    const DWORD flags = holdsAll ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *usedDefaultOut = holdsAll ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(codePage, flags, units, int(count), nullptr, 0, nullptr,
                                      usedDefaultOut);
    if (n <= 0 || usedDefault)
        return false;
    out.reserve(size_t(n));
    const bool ok = WideCharToMultiByte(codePage, flags, units, int(count), out.data(), n, nullptr,
                                        usedDefaultOut) == n &&
                    !usedDefault;
    if (!ok) {
        wipe(out.data(), out.capacity());
        return false;
    }
    out.setSize(size_t(n));
    return true;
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

bool convertSecret(std::string_view input, const char *from, const char *to, SecretText &out) {
    out.clear();
    const unsigned source = codePageNamed(from ? from : "");
    const unsigned target = codePageNamed(to ? to : "");
    if (source == 0 || target == 0 || input.size() > INT_MAX)
        return false;
    if (input.empty())
        return true;
    // Through UTF-16 in guarded memory, as wide::toWide does it.
    const int n = MultiByteToWideChar(source, MB_ERR_INVALID_CHARS, input.data(), int(input.size()),
                                      nullptr, 0);
    if (n <= 0)
        return false;
    SecretText text(size_t(n) * sizeof(wchar_t));
    auto *units = reinterpret_cast<wchar_t *>(text.data());
    if (MultiByteToWideChar(source, MB_ERR_INVALID_CHARS, input.data(), int(input.size()), units,
                            n) != n ||
        (source == wide::kGbk && wide::holdsPrivateUse({units, size_t(n)})))
        return false;
    text.setSize(size_t(n) * sizeof(wchar_t));
    return fromWideSecret(text, target, out);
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

bool HiddenInput::readLine(SecretText &line) {
    line.clear();
    SecretText typed; // UTF-16, as bytes
    bool ended = false;
    wchar_t buffer[256];
    while (!ended) {
        DWORD got = 0;
        if (!ReadConsoleW(state_->input, buffer, 256, &got, nullptr) || got == 0)
            break;
        for (DWORD i = 0; i < got && !ended; ++i) {
            if (buffer[i] == L'\n')
                ended = true;
            else if (buffer[i] != L'\r')
                typed.append({reinterpret_cast<const char *>(&buffer[i]), sizeof(wchar_t)});
        }
    }
    wipe(buffer, sizeof buffer);
    // Without echo the Enter key does not move to the next line.
    if (state_->output != INVALID_HANDLE_VALUE)
        writeConsole(state_->output, "\r\n");
    if (!ended && typed.empty())
        return false;
    return fromWideSecret(typed, wide::kUtf8, line);
}

} // namespace rozorav::jobs
