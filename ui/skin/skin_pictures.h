// The skin's pictures and the program's icons, built into the program as GIF streams.
#pragma once

#include <cstdint>
#include <span>

namespace rozorav::skin {

// The window's skin pictures by their numbers, 1 to 16.
enum class SkinPicture : int {
    windowBackground = 1, // strip (3x1200)
    minimiseNormal,       // the caption buttons' faces, 17x13 each
    minimiseLit,
    maximiseNormal,
    maximiseLit,
    closeNormal,
    closeLit,
    bottomRightCorner, // 3x3
    bottomLeftCorner,  // 3x3
    leftEdge,          // 3x1
    titleBarLeftEnd,   // 3x25
    captionPanel,      // the caption buttons' panel (143x25)
    titleBarFill,      // 2x25
    bottomEdge,        // 1x3
    rightEdge,         // 3x2
    banner,            // animated (130x108, 16 frames)
};

// A caption button's two faces: normal, and lit under the pointer.
struct ButtonFaces {
    SkinPicture normal, lit;
};
inline constexpr ButtonFaces kMinimiseFaces{SkinPicture::minimiseNormal, SkinPicture::minimiseLit};
inline constexpr ButtonFaces kMaximiseFaces{SkinPicture::maximiseNormal, SkinPicture::maximiseLit};
inline constexpr ButtonFaces kCloseFaces{SkinPicture::closeNormal, SkinPicture::closeLit};

// Picture `number` (1 to 16, see SkinPicture) of the window's skin as a
// complete GIF89a stream. Any other number gives an empty span. The bytes
// live for the whole program.
std::span<const uint8_t> picture(int number);
inline std::span<const uint8_t> picture(SkinPicture which) {
    return picture(static_cast<int>(which));
}

// The program's icon, 16, 32 or 48 pixels square, 16 colours, as a GIF stream;
// any other size gives an empty span.
std::span<const uint8_t> icon(int size);

} // namespace rozorav::skin
