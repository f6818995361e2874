// Every picture of the skin and the program's icons, encoded as GIF streams.
#pragma once

#include <cstdint>
#include <vector>

namespace rozorav::skin::gen {

constexpr int kPictureCount = 16;
constexpr int kIconSizes[] = {16, 32, 48};

// Pictures 1 to 16, in number order.
std::vector<std::vector<uint8_t>> encodePictures();
// The icon of the given size (16, 32 or 48 pixels, 16 colours).
std::vector<uint8_t> encodeIcon(int size);

} // namespace rozorav::skin::gen
