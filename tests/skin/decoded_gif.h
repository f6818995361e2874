// Test helper: a GIF stream decoded whole with giflib, and the colours of its pixels.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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
    explicit DecodedGif(std::span<const uint8_t> bytes) : rest_(bytes) {
        int error = 0;
        gif_ = DGifOpen(this, &DecodedGif::read, &error);
        if (!gif_)
            throw std::runtime_error(GifErrorString(error));
        if (DGifSlurp(gif_) != GIF_OK)
            throw std::runtime_error(GifErrorString(gif_->Error));
    }
    ~DecodedGif() { DGifCloseFile(gif_, nullptr); }
    DecodedGif(const DecodedGif &) = delete;
    DecodedGif &operator=(const DecodedGif &) = delete;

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
    static int read(GifFileType *gif, GifByteType *out, int length) {
        auto *self = static_cast<DecodedGif *>(gif->UserData);
        size_t n = std::min(size_t(length), self->rest_.size());
        std::memcpy(out, self->rest_.data(), n);
        self->rest_ = self->rest_.subspan(n);
        return int(n);
    }

    std::span<const uint8_t> rest_;
    GifFileType *gif_ = nullptr;
};
