// What the Win32 kernel keeps of one unit of the window definition.
#pragma once

#include "gif_frames.h"
#include "kcore_abi.h"
#include "background_job.h"
#include "dialogs.h"
#include "message_boxes.h"
#include "placement.h"
#include "settings.h"
#include "window_unit.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace kcore {

// A place and size as last written, negative sizes included.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool contains(int x, int y) const {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

struct Unit {
    kc_unit def{};    // as defined; its name, text and bindings are not used
    std::string name; // GBK
    std::string text; // GBK: caption, content or title
    Box geometry;     // relative to the parent unit
    uint32_t backColour = KC_COLOUR_DEFAULT;
    HWND edit = nullptr;      // the edit control of an edit box
    int64_t dialogMode = 0;   // common dialog
    std::string fileName;     // common dialog: GB18030 path
    std::string fileTypes;    // common dialog: offered types, GBK, ";;"-joined
    int64_t typeIndex = 0;    // common dialog: the type chosen
    std::string proposedName; // common dialog: GB18030 path a save proposes
    std::map<int32_t, kc_event_handler> handlers;
    GifPicture picture;    // background picture, picture, or normal face
    GifPicture litPicture; // graphic button: lit face
    bool visible = true;
};

} // namespace kcore
