// A restored picture decoded with WIC, from memory only: an IWICStream over
// the guarded bytes (no copy, nothing on the disk), the first frame converted
// to 32-bit BGRA in memory owned here and wiped when the picture goes.
// An animated GIF shows its first frame.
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

    bool isPicture() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Top-down rows of width() 32-bit pixels, blue first, opaque.
    const uint8_t *pixels() const { return pixels_.data(); }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace rozorav::viewer
