#include "platform.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace rozorav::jobs {

namespace {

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

void writeAll(int fd, std::string_view text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a prompt that cannot be shown does not stop the typing
        done += static_cast<size_t>(n);
    }
}

} // namespace

void prepareProcess() {
    // The password's encoding comes from LC_CTYPE. If some other category names
    // a locale that is not installed, setting them all fails: take LC_CTYPE alone.
    if (std::setlocale(LC_ALL, "") == nullptr)
        std::setlocale(LC_CTYPE, "");
    // Over a file size limit, a write then fails with EFBIG and is reported,
    // instead of the signal ending the tool with its temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::optional<std::vector<std::string>> commandLine(int argc, char **argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

namespace {
const char *gTextEncoding = nullptr;
} // namespace

void useTextEncoding(const char *codeset) {
    gTextEncoding = codeset;
}

const char *textEncoding() {
    return gTextEncoding ? gTextEncoding : nl_langinfo(CODESET);
}

bool convertSecret(std::string_view input, const char *from, const char *to, SecretText &out) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // A character takes at least one byte and, in any encoding met here, at
    // most four: the whole text fits at once, and is never copied to grow.
    try {
        out.reserve(input.size() * 4 + 16);
    } catch (...) {
        iconv_close(cd);
        throw;
    }
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    char *dst = out.data();
    size_t outLeft = out.capacity();
    // As in gbk::convert: -1 is an invalid or unconvertible sequence, above 0
    // a silent replacement; the second call flushes any shift state.
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) == 0 &&
                    iconv(cd, nullptr, nullptr, &dst, &outLeft) == 0;
    iconv_close(cd);
    out.setSize(ok ? out.capacity() - outLeft : 0);
    if (!ok)
        wipe(out.data(), out.capacity()); // what was converted before the failure
    return ok;
}

bool isTerminal(std::FILE *stream) {
    return isatty(fileno(stream)) == 1;
}

void writeText(std::FILE *stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

struct HiddenInput::State {
    int fd = -1;
};

HiddenInput::HiddenInput() : state_(std::make_unique<State>()) {
    state_->fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (state_->fd < 0 || tcgetattr(state_->fd, &gSavedTerminal) != 0)
        return;
    gTerminal = state_->fd;
    termios quiet = gSavedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL; // the Enter key still moves to the next line
    struct sigaction action {};
    action.sa_handler = restoreEchoAndReraise;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(s, &action, nullptr);
    gEchoOff = 1;
    tcsetattr(state_->fd, TCSAFLUSH, &quiet);
}

HiddenInput::~HiddenInput() {
    if (gEchoOff) {
        tcsetattr(gTerminal, TCSAFLUSH, &gSavedTerminal);
        gEchoOff = 0;
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            signal(s, SIG_DFL);
    }
    if (state_->fd >= 0)
        close(state_->fd);
}

bool HiddenInput::available() const {
    return state_->fd >= 0;
}

void HiddenInput::show(const std::string &prompt) {
    writeAll(state_->fd, prompt);
}

bool HiddenInput::readLine(SecretText &line) {
    line.clear();
    char c = 0;
    bool gotLine = false;
    for (;;) {
        const ssize_t n = read(state_->fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n') {
            gotLine = n > 0 || !line.empty();
            break;
        }
        line.push_back(c);
    }
    wipe(&c, sizeof c);
    return gotLine;
}

} // namespace rozorav::jobs
