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

// What went wrong, where a front end tells the cases apart (the window has a
// text of its own for each); anything else is `other`, told by the message.
enum class Failure {
    other,
    wrongPassword, // a strong file's password
    doesNotFit,    // the legacy rule: the password does not cut the file in two
    notProtected,  // neither format's mark
    damaged,       // or a version or costs this tool does not read
    outOfMemory,
    emptyPassword,
    sameFile, // the output would be the input itself
    exists,   // the output exists and was not to be replaced
    notVerified, // a protected file read back did not give the picture again
};

struct JobError {
    ExitStatus status;
    std::string message;
    Failure failure = Failure::other;
};

} // namespace rozorav::jobs
