// Where the window may be put back: a remembered place is used only while the
// window can still be dragged there.
#pragma once

#include <windows.h>

namespace kcore {

// True when a point inside the title bar of a window whose top-left corner is
// `topLeft` (screen pixels), 30 right and 12 down of the corner, lies on a
// monitor.
bool grippable(POINT topLeft);

// `wanted` when grippable, otherwise `fallback`.
POINT onAScreen(POINT wanted, POINT fallback);

} // namespace kcore
