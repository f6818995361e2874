/*
 * Finds the option the launcher answers itself in argv, and gives the help or version text; answer
 * chooses the text and prints it through the platform layer, turning a failed write into status 1.
 */
#include "options.h"

#include "win_layer.h"

#include <cstring>

namespace rozorav::launcher {

// Scanning starts at 1 to skip the program's name, and the first match wins: "--version --help"
// gives version.
Option optionIn(int count, const char *const *arguments) {
    for (int i = 1; i < count; ++i) {
        // Stops at "--" so that a later "--help" stays a file name.
        if (std::strcmp(arguments[i], "--") == 0)
            break;
        if (std::strcmp(arguments[i], "--help") == 0)
            return Option::help;
        if (std::strcmp(arguments[i], "--version") == 0)
            return Option::version;
        if (std::strcmp(arguments[i], "--view") == 0)
            return Option::view;
    }
    return Option::none;
}

const char *helpText() {
#ifdef _WIN32
// Program name and the pointer to the command-line tool differ by platform; both macros are
// undefined after use.
#define ROZORAV_PROGRAM "rozorav.exe"
#define ROZORAV_MORE "For many files at once and for scripts: rozorav-cli.exe --help.\n"
#else
#define ROZORAV_PROGRAM "rozorav"
#define ROZORAV_MORE "For many files at once and for scripts: rozorav-cli. See rozorav(1).\n"
#endif
    return "Usage: " ROZORAV_PROGRAM " [--] [FILE]...\n"
           "Hides a picture behind a password and gives it back, in a window.\n"
           "\n"
           "Each FILE opens as if dropped on the window: a protected file to be\n"
           "restored, any other file to be protected.\n"
           "\n"
           "  --view FILE...  show protected pictures without writing them out\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "  --         take every argument after it as a FILE\n"
           "\n" ROZORAV_MORE;
#undef ROZORAV_PROGRAM
#undef ROZORAV_MORE
}

const char *versionText() {
    // ROZORAV_VERSION must be a string literal defined at build time, joined by literal
    // concatenation.
    return "rozorav " ROZORAV_VERSION "\n";
}

int answer(Option option) {
    // Any option but version gets the help.
    const char *text = option == Option::version ? versionText() : helpText();
    return win::printText(text, "Rozorav") ? 0 : 1;
}

} // namespace rozorav::launcher
