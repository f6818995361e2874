// The application the window lives in, its message loop, and the program's
// end: each toolkit's library defines the three functions, which its session
// (session_core.h) offers the core through the toolkit interface.
#pragma once

#include "kcore_abi.h"

#include <string>

namespace kcore {

// Makes sure the application exists (Qt: a QApplication, with Qt's own texts
// in the window's language); false with a reason when no display can be had.
bool ensureApplication(std::string *why);

// Runs the message loop until the start-up window is closed; its exit code.
int runMessageLoop();

// Ends the process with `code` after the application is gone and output is flushed.
[[noreturn]] void endProcess(int code);

// The routine the program registers to run once when it ends.
class ShutdownRoutine {
  public:
    void set(kc_routine routine) { routine_ = routine; }
    // Runs the routine, at most once until forget().
    void runOnce() {
        if (done_)
            return;
        done_ = true;
        if (routine_)
            routine_();
    }
    void forget() { *this = ShutdownRoutine(); }

  private:
    kc_routine routine_ = nullptr;
    bool done_ = false;
};

} // namespace kcore
