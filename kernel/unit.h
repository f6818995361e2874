// What the kernel keeps of one unit of the window definition: the window's
// own unit or a control.
#pragma once

#include "gif_frames.h"
#include "kcore_abi.h"
#include "window_unit.h"

#include <QRect>

#include <cstdint>
#include <map>
#include <string>

class QWidget;

namespace kcore {

struct Unit {
    kc_unit def{};             // as defined; its name, text and bindings are not used
    std::string name;          // GBK
    std::string text;          // GBK: caption, content or title
    QWidget *widget = nullptr; // null for the common dialog and before the window is built
    QRect geometry;            // as last written, negative sizes included
    uint32_t backColour = KC_COLOUR_DEFAULT;
    int64_t dialogMode = 0;   // common dialog
    std::string fileName;     // common dialog: GB18030 path
    std::string fileTypes;    // common dialog: offered types, GBK, ";;"-joined
    int64_t typeIndex = 0;    // common dialog: the type chosen
    std::string proposedName; // common dialog: GB18030 path a save proposes
    std::map<int32_t, kc_event_handler> handlers;
    GifPicture picture;    // background picture, picture, or normal face
    GifPicture litPicture; // graphic button: lit face
};

} // namespace kcore
