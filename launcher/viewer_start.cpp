// `rozorav --view`: the viewer is a program of its own beside this one; it
// replaces this process, with the files given.
#include "options.h"

#include "runtime/viewer_start/viewer_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace rozorav::launcher {

int startViewer(int count, char **arguments) {
    std::string viewer = viewer_start::viewerBesideProgram();
    if (viewer.empty()) {
        std::fprintf(stderr, "rozorav: cannot find its own program file\n");
        return 1;
    }
    // The files, after "--" so that none is taken for an option.
    std::vector<char *> argv{viewer.data()};
    static char endOfOptions[] = "--";
    argv.push_back(endOfOptions);
    bool optionsEnded = false, viewTaken = false;
    for (int i = 1; i < count; ++i) {
        if (!optionsEnded && std::strcmp(arguments[i], "--") == 0)
            optionsEnded = true;
        else if (!optionsEnded && !viewTaken && std::strcmp(arguments[i], "--view") == 0)
            viewTaken = true;
        else
            argv.push_back(arguments[i]);
    }
    argv.push_back(nullptr);
    execv(viewer.c_str(), argv.data());
    std::fprintf(stderr, "rozorav: cannot start the viewer %s: %s\n", viewer.c_str(),
                 std::strerror(errno));
    return 1;
}

} // namespace rozorav::launcher
