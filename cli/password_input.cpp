#include "password_input.h"

#include "gbk.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace rozorav::cli {

namespace {

// A password file larger than this is surely the wrong file.
constexpr size_t kMaxPasswordFile = 64 * 1024;

// Terminal settings to put back if a signal ends the program while echo is off.
volatile sig_atomic_t gEchoOff = 0;
int gTerminal = -1;
termios gSavedTerminal;

void restoreEchoAndReraise(int signalNumber) {
    if (gEchoOff)
        tcsetattr(gTerminal, TCSAFLUSH, &gSavedTerminal);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void writeAll(int fd, const std::string &text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a prompt that cannot be shown does not stop the typing
        done += static_cast<size_t>(n);
    }
}

// Reads one line from the terminal; false on end of input before a newline
// with nothing typed.
bool readLine(int fd, std::string &line) {
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        line += c;
    }
}

class EchoOff {
  public:
    explicit EchoOff(int fd) {
        if (tcgetattr(fd, &gSavedTerminal) != 0)
            return;
        gTerminal = fd;
        termios quiet = gSavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL; // the Enter key still moves to the next line
        struct sigaction action {};
        action.sa_handler = restoreEchoAndReraise;
        sigemptyset(&action.sa_mask);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaction(s, &action, nullptr);
        gEchoOff = 1;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (gEchoOff) {
            tcsetattr(gTerminal, TCSAFLUSH, &gSavedTerminal);
            gEchoOff = 0;
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
                signal(s, SIG_DFL);
        }
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;
};

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::string askPassword(Language language, bool confirm) {
    Fd terminal(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal.get() < 0)
        throw CliError{exitUsage, message(language, Text::noTerminal)};
    std::string first;
    std::string second;
    {
        EchoOff echoOff(terminal.get());
        writeAll(terminal.get(), message(language, Text::promptPassword));
        if (!readLine(terminal.get(), first))
            throw CliError{exitUsage, message(language, Text::noPasswordTyped)};
        if (confirm) {
            writeAll(terminal.get(), message(language, Text::promptRepeat));
            if (!readLine(terminal.get(), second))
                throw CliError{exitUsage, message(language, Text::noPasswordTyped)};
        }
    }
    if (confirm && first != second)
        throw CliError{exitUsage, message(language, Text::passwordsDiffer)};
    return first;
}

std::string readPasswordFile(Language language, const std::string &path) {
    const bool fromStdin = path == "-";
    Fd file(fromStdin ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = fromStdin ? STDIN_FILENO : file.get();
    if (fd < 0)
        throw CliError{exitFile,
                       message(language, Text::cannotRead, {path, cause(language, errno)})};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CliError{exitFile,
                           message(language, Text::cannotRead, {path, cause(language, errno)})};
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxPasswordFile)
            throw CliError{exitUsage, message(language, Text::passwordFileTooLarge, {path})};
    }
    // A file written on another system ends its line with CR LF.
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n'))
        text.pop_back();
    // No one means a control character as part of a password: it is a stray
    // line end or tab, and the window could never take it.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        }))
        throw CliError{exitUsage, message(language, Text::passwordControlCharacter, {path})};
    return text;
}

std::string passwordToGbk(Language language, std::string_view typed, bool protecting) {
    auto converted = gbk::fromLocale(typed);
    if (!converted)
        throw CliError{exitUsage, message(language, Text::passwordNotGbk)};
    if (protecting && converted->empty())
        throw CliError{exitUsage, message(language, Text::emptyPassword)};
    return *converted;
}

} // namespace rozorav::cli
