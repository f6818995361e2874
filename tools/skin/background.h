// The window's background: a 3 by 1200 strip repeated across the window's width.
#pragma once

#include "canvas.h"

namespace rozorav::skin::gen {

Canvas drawBackgroundStrip();

} // namespace rozorav::skin::gen
