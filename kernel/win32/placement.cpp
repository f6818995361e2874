/*
 * Accepts a remembered window corner only while a point at a fixed offset into its title bar lies
 * on a monitor.
 */
#include "kernel/win32/placement.h"
#include "kernel/core/window_policy.h"

namespace kcore {

bool grippable(POINT topLeft) {
    const POINT grip{topLeft.x + policy::kGripX, topLeft.y + policy::kGripY};
    return MonitorFromPoint(grip, MONITOR_DEFAULTTONULL) != nullptr;
}

POINT onAScreen(POINT wanted, POINT fallback) {
    return grippable(wanted) ? wanted : fallback;
}

} // namespace kcore
