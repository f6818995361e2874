/*
 * Finds a letter in a fixed table of 5 by 7 bitmaps, each stored as one '#' and '.' string per
 * row.
 */
#include "pixel_font.h"

#include <stdexcept>
#include <string>

namespace rozorav::skin::gen {
namespace {

struct Glyph {
    char letter;
    const char *rows[kGlyphHeight];
};

constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};

} // namespace

// Coordinates outside the cell return false before the lookup, so an unknown letter throws only
// for a pixel inside the cell.
bool glyphInk(char letter, int x, int y) {
    if (x < 0 || y < 0 || x >= kGlyphWidth || y >= kGlyphHeight)
        return false;
    for (const Glyph &g : kGlyphs)
        if (g.letter == letter)
            return g.rows[y][x] == '#';
    throw std::invalid_argument(std::string("no pixel letter for '") + letter + "'");
}

// For example, "ROZ" with gap 1 gives 3 * 6 - 1 = 17.
int wordWidth(std::string_view word, int gap) {
    return word.empty() ? 0 : int(word.size()) * (kGlyphWidth + gap) - gap;
}

} // namespace rozorav::skin::gen
