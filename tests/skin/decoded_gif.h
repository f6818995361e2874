// Test helper: a GIF stream decoded whole with giflib, and the colours of its pixels.
#pragma once

#include "gif_frames.h"

#include <gif_lib.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>

struct Colour {
    int r, g, b;
    friend bool operator==(const Colour &, const Colour &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Colour &c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

class DecodedGif {
  public:
    // The skin's own pictures are read whole, structure and all; `bytes` must outlive this.
    explicit DecodedGif(std::span<const uint8_t> bytes) : stream_(bytes), gif_(stream_.file()) {
        if (!gif_)
            throw std::runtime_error(GifErrorString(stream_.openError()));
        if (DGifSlurp(gif_) != GIF_OK)
            throw std::runtime_error(GifErrorString(gif_->Error));
    }

    const GifFileType &file() const { return *gif_; }
    const SavedImage &frame(int i) const { return gif_->SavedImages[i]; }

    GraphicsControlBlock control(int frameIndex) const {
        GraphicsControlBlock block{};
        if (DGifSavedExtensionToGCB(gif_, frameIndex, &block) != GIF_OK)
            throw std::runtime_error("frame has no graphic control extension");
        return block;
    }

    // Colour of pixel (x, y) of a frame, relative to the frame's own area.
    Colour colour(int frameIndex, int x, int y) const {
        const SavedImage &f = frame(frameIndex);
        int index = f.RasterBits[y * f.ImageDesc.Width + x];
        const GifColorType &c = gif_->SColorMap->Colors[index];
        return {c.Red, c.Green, c.Blue};
    }
    Colour colour(int x, int y) const { return colour(0, x, y); }

  private:
    kcore::GifStream stream_;
    GifFileType *gif_;
};
