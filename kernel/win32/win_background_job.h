// Work the program hands off the window's thread: the window keeps painting
// while it runs, shows a busy cursor and, for long work, a progress strip.
#pragma once

#include "kcore_abi.h"

#include <windows.h>

namespace kcore {

// Runs `job(context, ...)` on a worker thread and returns once it has ended,
// dispatching the thread's messages meanwhile. `window` (may be null) shows
// the busy cursor and gets a thin strip along its bottom edge showing the
// reported progress once the job has run for about half a second. A WM_QUIT
// seen meanwhile is posted again after the job. Returns KC_OK.
int32_t runJob(HWND window, kc_job job, void *context);

// What the job's wait does with each message the thread gets other than
// WM_QUIT: what the window's own loop does (keyboard navigation, messages to
// the thread itself). Translates and dispatches unless set; null restores that.
using MessageHandler = void (*)(const MSG &);
void setMessageHandler(MessageHandler handler);

// True while a job runs: the action labels ignore clicks then.
bool jobRunning();

// The strip's window class; its GWLP_USERDATA holds the part drawn done in
// thousandths, or -1 while the whole is unknown.
inline constexpr wchar_t kProgressStripClass[] = L"RozoravProgressStrip";

} // namespace kcore
