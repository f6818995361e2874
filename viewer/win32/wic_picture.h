// A restored picture decoded with WIC, from memory only: an IWICStream over
// the guarded bytes (no copy, nothing on the disk), converted to 32-bit BGRA
// in memory owned here and wiped when the picture goes. An animated GIF is
// composed frame by frame (positions, transparency, disposal) as it plays.
//
// What this cannot wipe: WIC's own working buffers while it decodes (the
// codec's rows and palette, freed by WIC) and the window's pixels on the
// screen.
#pragma once

#include "secret_text.h"

#include <cstdint>
#include <vector>

namespace rozorav::viewer {

class WicPicture {
  public:
    // Decodes `bytes`; isPicture() is false when WIC knows no codec for them
    // (or COM is not initialised on this thread). `background` (0x00RRGGBB)
    // shows through transparent pixels.
    WicPicture(const jobs::SecretText &bytes, uint32_t background);
    ~WicPicture();
    WicPicture(const WicPicture &) = delete;
    WicPicture &operator=(const WicPicture &) = delete;

    bool isPicture() const { return !frames_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // 1 for a still picture; an animation's frames, as far as they fitted in
    // the memory allowed for them.
    size_t frameCount() const { return frames_.size(); }
    // Top-down rows of width() 32-bit pixels, blue first, opaque: the picture,
    // or an animation's frame as it shows.
    const uint8_t *pixels(size_t frame = 0) const { return frames_[frame].pixels.data(); }
    // How long the frame shows, in milliseconds.
    unsigned delayMs(size_t frame) const { return frames_[frame].delayMs; }

    // The most an animation's composed frames may take together.
    static constexpr size_t animationBudget = size_t(256) << 20;

  private:
    struct Frame {
        std::vector<uint8_t> pixels;
        unsigned delayMs = 0;
    };

    int width_ = 0;
    int height_ = 0;
    std::vector<Frame> frames_;
};

} // namespace rozorav::viewer
