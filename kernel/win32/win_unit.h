// What the Win32 kernel keeps of one unit of the window definition.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/unit_core.h"
#include "kernel/win32/message_boxes.h"
#include "kernel/win32/placement.h"
#include "kernel/win32/settings.h"
#include "kernel/win32/win_background_job.h"
#include "kernel/win32/win_dialogs.h"
#include "window_unit.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace kcore {

// A unit as the Win32 window shows it.
struct Unit : UnitCore {
    HWND edit = nullptr; // the edit control of an edit box
    bool visible = true;
};

} // namespace kcore
