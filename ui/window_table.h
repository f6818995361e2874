// The main window as one table: the window's own unit and its 18 controls in
// stacking order, with their geometry, texts, colours, pictures and bindings.
#pragma once

#include "colour.h"
#include "kcore_abi.h"
#include "window_unit.h"

#include <span>

namespace rozorav {

// Built once; the pointers inside stay valid for the life of the program.
std::span<const kc_unit> mainWindowUnits();

} // namespace rozorav
