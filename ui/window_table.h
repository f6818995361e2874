// The main window as one table: the window's own unit and its 18 controls in
// stacking order, with their geometry, texts, colours, pictures and bindings.
#pragma once

#include "kcore_abi.h"

#include <span>

namespace rozorav {

// Built once; the pointers inside stay valid for the life of the program.
std::span<const kc_unit> mainWindowUnits();

// A colour as the kernel holds it: red in the low byte.
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

} // namespace rozorav
