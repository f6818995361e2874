// What both kernels keep of one unit of the window definition, whatever
// toolkit shows it; each kernel's Unit adds its widgets.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/gif_frames.h"
#include "kernel/core/kept_properties.h"
#include "window_unit.h"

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

// What it keeps of its properties (text, colour, the dialog's state) comes
// from the property list, through KeptProperties.
struct UnitCore : KeptProperties {
    kc_unit def{};    // as defined; its name, text and bindings are not used
    std::string name; // GBK
    Box geometry;     // relative to the parent unit, as last written
    std::map<int32_t, kc_event_handler> handlers;
    GifPicture picture;    // background picture, picture, or normal face
    GifPicture litPicture; // graphic button: lit face
};

} // namespace kcore
