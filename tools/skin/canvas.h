// A plain RGB raster that the skin pictures are drawn on.
#pragma once

#include "skin_colour.h"

#include <vector>

namespace rozorav::skin::gen {

class Canvas {
  public:
    Canvas(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Throws std::out_of_range for a point outside the canvas.
    Rgb at(int x, int y) const;
    // Points outside the canvas are ignored, so shapes may run past the edges.
    void set(int x, int y, Rgb c);
    void fillRect(int x, int y, int w, int h, Rgb c);
    // Copies the w by h area at (sx, sy) of source to (x, y) here.
    void blit(const Canvas &source, int sx, int sy, int w, int h, int x, int y);
    Canvas crop(int x, int y, int w, int h) const;

    friend bool operator==(const Canvas &, const Canvas &) = default;

  private:
    size_t index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

} // namespace rozorav::skin::gen
