/*
 * Holds a row-major RGB raster in which reads and writes differ at the edges. at throws outside
 * the canvas, while set ignores such points. fillRect, blit and crop all write through set, so
 * they clip at the destination. blit and crop read through at, so a source area reaching outside
 * the source throws.
 */
#include "canvas.h"

#include <stdexcept>

namespace rozorav::skin::gen {

// Allocates width times height pixels, all set to fill, before the size check.
Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("canvas size must be positive");
}

Rgb Canvas::at(int x, int y) const {
    if (!contains(x, y))
        throw std::out_of_range("canvas read outside its area");
    // index is row-major: on a 3-wide canvas, (2, 1) maps to 1·3 + 2 = 5.
    return pixels_[index(x, y)];
}

void Canvas::set(int x, int y, Rgb c) {
    if (contains(x, y))
        pixels_[index(x, y)] = c;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgb c) {
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            set(col, row, c);
}

// Writes clip at this canvas's edges, but each source read goes through at.
void Canvas::blit(const Canvas &source, int sx, int sy, int w, int h, int x, int y) {
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            set(x + col, y + row, source.at(sx + col, sy + row));
}

// The new w by h canvas starts with default Rgb pixels and is then overwritten; an area reaching
// outside this canvas throws.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    out.blit(*this, x, y, w, h, 0, 0);
    return out;
}

} // namespace rozorav::skin::gen
