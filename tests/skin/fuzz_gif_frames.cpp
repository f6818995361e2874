// Fuzz target: the GIF decoder, over any bytes. It must not crash, must keep to
// its limits, and must give either whole frames or a reason, never both.
#include "gif_frames.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const kcore::GifLimits limits;
    const kcore::GifPicture picture = kcore::decodeGif(std::span(data, size), limits);
    if (picture.frames.empty() == picture.error.empty())
        std::abort();
    if (picture.frames.empty())
        return 0;
    if (picture.width < 1 || picture.height < 1 || picture.width > limits.maxSide ||
        picture.height > limits.maxSide || picture.frames.size() > size_t(limits.maxFrames) ||
        picture.frames.size() * size_t(picture.width) * size_t(picture.height) >
            limits.maxTotalPixels)
        std::abort();
    for (const kcore::GifFrame &frame : picture.frames)
        if (frame.argb.size() != size_t(picture.width) * size_t(picture.height))
            std::abort();
    return 0;
}
