#include "win_layer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace rozorav::win {

namespace {

bool isSet(const char *variable) {
    const char *value = std::getenv(variable);
    return value && *value;
}

// Starts `arguments` (the program is looked up on the PATH, no shell in
// between) and waits for it to end. False when it could not be started.
bool runAndWait(std::vector<std::string> arguments) {
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

void errorBox(const char *text, const char *caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return;
    const std::string title = caption;
    if (runAndWait({"zenity", "--error", "--title=" + title, "--text=" + std::string(text),
                    "--no-markup", "--no-wrap"}))
        return;
    runAndWait(
        {"xmessage", "-title", title, "-center", "-buttons", "OK:0", "-default", "OK", text});
}

} // namespace rozorav::win
