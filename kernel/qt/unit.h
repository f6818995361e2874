// What the kernel keeps of one unit of the window definition: the window's
// own unit or a control.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/unit_core.h"

#include <cstdint>

class QWidget;

namespace kcore {

// A unit as the Qt window shows it.
struct Unit : UnitCore {
    QWidget *widget = nullptr; // null for the common dialog and before the window is built
};

} // namespace kcore
