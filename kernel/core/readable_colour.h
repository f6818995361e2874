// The colour rule that keeps a text readable on its background, shared by the
// kernels: colours as 0x00BBGGRR words.
#pragma once

#include <cstdint>

namespace kcore {

// `text` when it reads against `back` (at least 4.5 to 1), else the nearest
// darker shade of it that does (a lighter one on a dark background); black or
// white when no shade does.
uint32_t readableOn(uint32_t back, uint32_t text);

// WCAG 2 contrast ratio of two colours, from 1 to 21.
double contrast(uint32_t a, uint32_t b);

} // namespace kcore
