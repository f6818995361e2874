#include "runtime/viewer_start/viewer_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rozorav::viewer_start {
namespace {

constexpr char kViewerName[] = "rozorav-view";

// Hands `error` to the parent through the pipe and ends this child; only
// async-signal-safe calls, as in any child of a process with threads.
[[noreturn]] void reportAndExit(int pipeEnd, int error) {
    while (::write(pipeEnd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

} // namespace

NativeText viewerBesideProgram() {
    // readlink gives no length up front: grow until the link fits with room to spare.
    std::string program(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < program.size()) {
            program.resize(static_cast<size_t>(length));
            break;
        }
        program.resize(program.size() * 2);
    }
    program.erase(program.rfind('/') + 1);
    return program + kViewerName;
}

int startDetached(const NativeText &program, const std::vector<NativeText> &files) {
    // Everything the children use is made before fork: they may not allocate.
    std::vector<char *> argv{const_cast<char *>(program.c_str()), const_cast<char *>("--")};
    for (const std::string &file : files)
        argv.push_back(const_cast<char *>(file.c_str()));
    argv.push_back(nullptr);

    // The exec's failure comes back through the pipe; a started program
    // closes its end (close-on-exec), and the parent reads nothing.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return errno;
    // Two forks: the middle child ends at once and is reaped here, so the
    // viewer belongs to init and leaves no zombie behind whenever it ends.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return error;
    }
    if (middle == 0) {
        ::close(pipeEnds[0]);
        const pid_t viewer = ::fork();
        if (viewer < 0)
            reportAndExit(pipeEnds[1], errno);
        if (viewer == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(argv[0], argv.data());
            reportAndExit(pipeEnds[1], errno);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(pipeEnds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(pipeEnds[0]);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace rozorav::viewer_start
