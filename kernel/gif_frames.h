// Decodes a GIF stream into whole frames, ready to show one after another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kcore {

struct GifFrame {
    std::vector<uint32_t> argb; // width x height, 0xAARRGGBB, the whole canvas
    int delayCentiseconds = 0;
};

struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames; // at least one when decoding succeeded
    std::string error;            // why decoding failed, when frames is empty
};

// Each frame is drawn over what the earlier ones left, honouring transparency
// and disposal, so frame i is exactly what is on screen at step i.
GifPicture decodeGif(std::span<const uint8_t> stream);

} // namespace kcore
