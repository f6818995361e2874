// Colour tables: turns RGB rasters into the indexed pixels a GIF stores.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <vector>

namespace rozorav::skin::gen {

// Hands out table indexes for colours, first come first served, up to a fixed capacity.
class Palette {
  public:
    explicit Palette(int capacity) : capacity_(capacity) {}

    // Index of c, added if new; throws std::length_error when the table is full.
    uint8_t indexOf(Rgb c);
    int count() const { return int(colours_.size()); }
    // The colours padded with black to tableSize entries.
    std::vector<Rgb> table(int tableSize) const;

  private:
    int capacity_;
    std::vector<Rgb> colours_;
};

// A palette holding every colour of the canvas, in ascending RGB order.
Palette paletteOf(const Canvas &canvas, int capacity);

// Repaints the canvases with at most maxColours colours in all (median cut, weighted by how
// often each colour occurs); canvases that already fit are left exactly as they are.
void reduceColours(std::vector<Canvas> &canvases, int maxColours);

// The canvas's pixels as indexes into the palette, row by row.
std::vector<uint8_t> indexed(const Canvas &canvas, Palette &palette);

} // namespace rozorav::skin::gen
