#include "kernel/win32/placement.h"

namespace kcore {

bool grippable(POINT topLeft) {
    const POINT grip{topLeft.x + 30, topLeft.y + 12};
    return MonitorFromPoint(grip, MONITOR_DEFAULTTONULL) != nullptr;
}

POINT onAScreen(POINT wanted, POINT fallback) {
    return grippable(wanted) ? wanted : fallback;
}

} // namespace kcore
