// Colours as the kernel library holds them.
#pragma once

#include <cstdint>

namespace rozorav {

// The 32-bit word of a (red, green, blue) colour, 0 to 255 each: red in the
// low byte (0x00BBGGRR).
constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16);
}

} // namespace rozorav
