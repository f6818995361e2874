#include "launcher.h"
#include "options.h"

// --help and --version are answered here, without a window, and --view
// starts the viewer; any other
// argument is left on the command line for the kernel library.
int main(int argc, char **argv) {
    using rozorav::launcher::Option;
    const Option option = rozorav::launcher::optionIn(argc, argv);
    if (option == Option::view)
        rozorav::win::exitProcess(rozorav::launcher::startViewer(argc, argv));
    if (option != Option::none)
        rozorav::win::exitProcess(rozorav::launcher::answer(option));
    rozorav::win::exitProcess(rozorav::launcher::start());
}
