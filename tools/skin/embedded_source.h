// Writes the C++ source that carries the GIF streams inside the program.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace rozorav::skin::gen {

// Defines rozorav::skin::embedded::pictureStreams and iconStreams (see embedded_streams.h).
void writeEmbeddedSource(std::ostream &out, const std::vector<std::vector<uint8_t>> &pictures,
                         const std::vector<std::vector<uint8_t>> &icons);

} // namespace rozorav::skin::gen
