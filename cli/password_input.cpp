#include "password_input.h"

#include "platform.h"

#include "strong/stored_name.h"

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

SecretText askPassword(Language language, bool confirm) {
    HiddenInput terminal;
    if (!terminal.available())
        throw JobError{exitUsage, message(language, Text::noTerminal)};
    SecretText first;
    SecretText second;
    terminal.show(message(language, Text::promptPassword));
    if (!terminal.readLine(first))
        throw JobError{exitUsage, message(language, Text::noPasswordTyped)};
    if (confirm) {
        terminal.show(message(language, Text::promptRepeat));
        if (!terminal.readLine(second))
            throw JobError{exitUsage, message(language, Text::noPasswordTyped)};
    }
    if (confirm && first.view() != second.view())
        throw JobError{exitUsage, message(language, Text::passwordsDiffer)};
    // What is typed on a terminal comes in the locale's encoding.
    SecretText utf8;
    if (!convertSecret(first.view(), textEncoding(), "UTF-8", utf8))
        throw JobError{exitUsage, message(language, Text::passwordNotText)};
    return utf8;
}

SecretText readPasswordFile(Language language, const std::string &path) {
    const bool fromStdin = path == "-";
    Fd file(fromStdin ? -1 : openForReading(path));
    const int fd = fromStdin ? STDIN_FILENO : file.get();
    if (fd < 0)
        throw JobError{exitFile,
                       message(language, Text::cannotRead, {path, cause(language, errno)})};
    // Read straight into guarded memory, one byte more than a password may
    // take: the file is then known to be too large.
    SecretText text(kMaxPasswordFile + 1);
    while (text.size() < text.capacity()) {
        const ssize_t n = read(fd, text.data() + text.size(), text.capacity() - text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw JobError{exitFile,
                           message(language, Text::cannotRead, {path, cause(language, errno)})};
        if (n == 0)
            break;
        text.setSize(text.size() + static_cast<size_t>(n));
    }
    if (text.size() > kMaxPasswordFile)
        throw JobError{exitUsage, message(language, Text::passwordFileTooLarge, {path})};
    // Notepad saves "UTF-8 with BOM": the mark is no part of the password.
    if (text.view().starts_with("\xEF\xBB\xBF"))
        text.removePrefix(3);
    // A file written on another system ends its line with CR LF.
    if (text.view().ends_with("\r\n"))
        text.setSize(text.size() - 2);
    else if (text.view().ends_with('\n'))
        text.setSize(text.size() - 1);
    if (!protect::strong::validUtf8(text.view()))
        throw JobError{exitUsage, message(language, Text::passwordFileNotUtf8, {path})};
    // No one means a control character as part of a password: it is a stray
    // line end or tab, and the window could never take it.
    if (std::any_of(text.view().begin(), text.view().end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        }))
        throw JobError{exitUsage, message(language, Text::passwordControlCharacter, {path})};
    return text;
}

std::optional<SecretText> gbkForm(std::string_view utf8) {
    SecretText gbk;
    if (!convertSecret(utf8, "UTF-8", "GBK", gbk))
        return std::nullopt;
    return gbk;
}

SecretText passwordToGbk(Language language, std::string_view utf8, bool protecting) {
    std::optional<SecretText> gbk = gbkForm(utf8);
    if (!gbk)
        throw JobError{exitUsage, message(language, Text::passwordNotGbk)};
    if (protecting && gbk->empty())
        throw JobError{exitUsage, message(language, Text::emptyPassword)};
    return std::move(*gbk);
}

} // namespace rozorav::cli
