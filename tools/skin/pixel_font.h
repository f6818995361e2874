// A small 5 by 7 pixel font for the banner's word.
#pragma once

#include <string_view>

namespace rozorav::skin::gen {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Whether the pixel (x, y) of a letter's 5 by 7 cell is ink. Knows the capitals A, O, R,
// V and Z and the space; any other character throws std::invalid_argument.
bool glyphInk(char letter, int x, int y);

// Width in pixels of a word set with the given gap between letters.
int wordWidth(std::string_view word, int gap);

} // namespace rozorav::skin::gen
