// The GIF streams that the build-time generator wrote into a C++ source.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rozorav::skin::embedded {

extern const std::array<std::span<const uint8_t>, 16> pictureStreams; // pictures 1..16
extern const std::array<std::span<const uint8_t>, 3> iconStreams;     // 16, 32, 48 pixels

} // namespace rozorav::skin::embedded
