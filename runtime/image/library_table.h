// The library table that follows the image header: one NUL-terminated entry
// per library, its fields separated by CR, and an empty entry at the end.
#pragma once

#include "program_image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rozorav::image {

std::vector<uint8_t> writeLibraryTable(const std::vector<Library> &libraries);

// Reads the table from kLibraryTableStart up to `end` into img.libraries.
// Fails with BadLibraryTable when it does not end exactly at `end` or an
// entry is malformed.
Error readLibraryTable(std::span<const uint8_t> bytes, uint32_t end, ProgramImage &img);

} // namespace rozorav::image
