/*
 * Prints the text on standard output, flushing so that a buffered failure counts.
 */
#include "win_layer.h"

#include <cstdio>

namespace rozorav::win {

bool printText(const char *text, const char *) {
    const bool written = std::fputs(text, stdout) >= 0;
    return std::fflush(stdout) == 0 && written;
}

} // namespace rozorav::win
