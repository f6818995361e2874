// The window's frame: corners, edges, the title bar fill and its left end.
#pragma once

#include "canvas.h"

namespace rozorav::skin::gen {

Canvas drawBottomRightCorner(); // 3 by 3
Canvas drawBottomLeftCorner();  // 3 by 3
Canvas drawLeftEdge();          // 3 by 1, stretched downwards
Canvas drawBottomEdge();        // 1 by 3, stretched sideways
Canvas drawRightEdge();         // 3 by 2, stretched downwards
Canvas drawTitleFill();         // 2 by 25, stretched sideways
Canvas drawTitleLeftEnd();      // 3 by 25

// The title bar's colour in each of its 25 rows; the panel and the left end join it.
Rgb titleRowColour(int row);

} // namespace rozorav::skin::gen
