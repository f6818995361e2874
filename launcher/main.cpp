#include "launcher.h"

// No arguments are read: the launcher has no options.
int main() {
    rozorav::win::exitProcess(rozorav::launcher::start());
}
