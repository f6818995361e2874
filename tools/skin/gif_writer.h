// GIF89a encoding of indexed pictures through giflib.
#pragma once

#include "skin_colour.h"

#include <cstdint>
#include <vector>

namespace rozorav::skin::gen {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = 0;               // hundredths of a second
    int disposal = 0;            // 0 none given, 1 leave the frame in place
    int transparentIndex = -1;   // -1: no transparent colour
    std::vector<uint8_t> pixels; // width * height indexes, row by row
};

struct GifPicture {
    int width = 0, height = 0;
    std::vector<Rgb> colourTable; // the global table: 2, 4, ... 256 entries
    int backgroundIndex = 0;
    bool loopForever = false; // adds the "NETSCAPE2.0" extension with loop count 0
    std::vector<GifFrame> frames;
};

// The complete GIF89a stream: one global colour table, a graphic control extension before
// every frame, no local tables, no interlacing. Throws std::runtime_error if giflib refuses.
std::vector<uint8_t> encodeGif(const GifPicture &picture);

} // namespace rozorav::skin::gen
