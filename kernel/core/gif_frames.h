// Decodes a GIF stream into whole frames, ready to show one after another.
// giflib only, no Qt: the kernel library, the tests and the fuzz target share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct GifFileType;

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

// What a stream may ask of memory. Every frame is kept as a whole canvas, so the
// cost of a picture is its frame count times its screen's area; the skin's largest
// picture needs 16 frames of 130 by 108. A stream beyond any bound is refused
// before its pixels are allocated.
struct GifLimits {
    int maxFrames = 512;
    int maxSide = 4096;                    // of the logical screen and of each frame
    uint64_t maxTotalPixels = 64ull << 20; // frames x screen area: 256 MiB of ARGB
};

// Each frame is drawn over what the earlier ones left, honouring transparency
// and disposal, so frame i is exactly what is on screen at step i. A stream
// that is damaged or beyond `limits` gives no frames and a reason in `error`.
GifPicture decodeGif(std::span<const uint8_t> stream, const GifLimits &limits = {});

// giflib's decoder reading a stream held in memory, opened past the screen
// descriptor. `bytes` must outlive it; it closes the decoder when destroyed.
class GifStream {
  public:
    explicit GifStream(std::span<const uint8_t> bytes);
    ~GifStream();
    GifStream(const GifStream &) = delete;
    GifStream &operator=(const GifStream &) = delete;

    GifFileType *file() const { return gif_; }   // null when the stream did not open
    int openError() const { return openError_; } // giflib's error code when it did not

  private:
    std::span<const uint8_t> rest_;
    GifFileType *gif_ = nullptr;
    int openError_ = 0;
};

} // namespace kcore
