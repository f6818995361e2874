// Work the program hands off the window's thread: the window keeps painting
// while it runs, shows a busy cursor and, for long work, a progress strip.
#pragma once

#include "kcore_abi.h"

class QWidget;

namespace kcore {

// Runs `job(context, ...)` on a worker thread and returns once it has ended,
// running the window's events meanwhile. `window` (may be null) gets a thin
// strip along its bottom edge showing the reported progress once the job has
// run for about half a second. Returns KC_OK.
int32_t runJob(QWidget *window, kc_job job, void *context);

// True while a job runs: the action labels ignore clicks then.
bool jobRunning();

} // namespace kcore
