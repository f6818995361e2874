#include "terminal.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace rozorav::cli {

int terminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return columnsFromEnvironment();
}

void clearStatusLineOnInterrupt() {
    // No signal handler may take the line's lock or write through stdio; so
    // the signal is blocked in every thread (those started later inherit the
    // mask) and taken by one thread of its own, where anything may be done.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    std::thread([interrupt] {
        int taken = 0;
        while (sigwait(&interrupt, &taken) != 0) {
        }
        StatusLine::clear();
        // Delivered to this thread alone once unblocked: whatever handler is
        // in force runs and ends the tool by the signal.
        pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
        raise(SIGINT);
        _exit(128 + SIGINT); // only if a handler let the tool live on
    }).detach();
}

} // namespace rozorav::cli
