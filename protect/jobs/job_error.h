// The outcome of a command that did not complete: an exit status and the
// message that tells the user why.
#pragma once

#include <string>

namespace rozorav::jobs {

enum ExitStatus : int {
    exitDone = 0,
    exitPasswordDoesNotFit = 1,
    exitUsage = 2,
    exitFile = 3,
    exitDamaged = 4, // damaged, or not a protected file at all
};

struct JobError {
    ExitStatus status;
    std::string message;
};

} // namespace rozorav::jobs
