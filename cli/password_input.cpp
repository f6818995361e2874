#include "password_input.h"

#include "platform.h"

#include "gbk.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace rozorav::cli {

namespace {

// A password file larger than this is surely the wrong file.
constexpr size_t kMaxPasswordFile = 64 * 1024;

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
    HiddenInput terminal;
    if (!terminal.available())
        throw JobError{exitUsage, message(language, Text::noTerminal)};
    std::string first;
    std::string second;
    terminal.show(message(language, Text::promptPassword));
    if (!terminal.readLine(first))
        throw JobError{exitUsage, message(language, Text::noPasswordTyped)};
    if (confirm) {
        terminal.show(message(language, Text::promptRepeat));
        if (!terminal.readLine(second))
            throw JobError{exitUsage, message(language, Text::noPasswordTyped)};
    }
    if (confirm && first != second)
        throw JobError{exitUsage, message(language, Text::passwordsDiffer)};
    return first;
}

std::string readPasswordFile(Language language, const std::string &path) {
    const bool fromStdin = path == "-";
    Fd file(fromStdin ? -1 : openForReading(path));
    const int fd = fromStdin ? STDIN_FILENO : file.get();
    if (fd < 0)
        throw JobError{exitFile,
                       message(language, Text::cannotRead, {path, cause(language, errno)})};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw JobError{exitFile,
                           message(language, Text::cannotRead, {path, cause(language, errno)})};
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxPasswordFile)
            throw JobError{exitUsage, message(language, Text::passwordFileTooLarge, {path})};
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
        throw JobError{exitUsage, message(language, Text::passwordControlCharacter, {path})};
    return text;
}

std::string passwordToGbk(Language language, std::string_view typed, bool protecting) {
    auto converted = gbk::fromLocale(typed);
    if (!converted)
        throw JobError{exitUsage, message(language, Text::passwordNotGbk)};
    if (protecting && converted->empty())
        throw JobError{exitUsage, message(language, Text::emptyPassword)};
    return *converted;
}

} // namespace rozorav::cli
