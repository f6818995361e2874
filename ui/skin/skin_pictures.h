// The skin's pictures and the program's icons, built into the program as GIF streams.
#pragma once

#include <cstdint>
#include <span>

namespace rozorav::skin {

// Picture 1 to 16 of the window's skin as a complete GIF89a stream:
//   1 window background strip (3x1200)      9 bottom-left corner (3x3)
//   2..7 the caption buttons' faces: normal 10 left edge (3x1)
//        and lit for minimise, maximise,     11 left end of the title bar (3x25)
//        close (17x13 each)                  12 caption-button panel (143x25)
//   8 bottom-right corner (3x3)              13 title bar fill (2x25)
//                                            14 bottom edge (1x3), 15 right edge (3x2)
//                                            16 the animated banner (130x108, 16 frames)
// Any other number gives an empty span. The bytes live for the whole program.
std::span<const uint8_t> picture(int number);

// The program's icon, 16, 32 or 48 pixels square, 16 colours, as a GIF stream;
// any other size gives an empty span.
std::span<const uint8_t> icon(int size);

} // namespace rozorav::skin
