// What the kernel keeps of one unit of the window definition: the window's
// own unit or a control.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/gif_frames.h"
#include "kernel/core/kept_properties.h"
#include "window_unit.h"

#include <QRect>

#include <cstdint>
#include <map>
#include <string>

class QWidget;

namespace kcore {

// What it keeps of its properties (text, colour, the dialog's state) comes
// from the property list, through KeptProperties.
struct Unit : KeptProperties {
    kc_unit def{};             // as defined; its name, text and bindings are not used
    std::string name;          // GBK
    QWidget *widget = nullptr; // null for the common dialog and before the window is built
    QRect geometry;            // as last written, negative sizes included
    std::map<int32_t, kc_event_handler> handlers;
    GifPicture picture;    // background picture, picture, or normal face
    GifPicture litPicture; // graphic button: lit face
};

} // namespace kcore
