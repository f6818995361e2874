// Inside the file-output piece: the rules both platforms' files share.
#pragma once

#include "file_output.h"

#include <cstddef>
#include <string>

namespace rozorav::files::detail {

// The last part of 'path' (after its last separator): per platform.
std::string nameOf(const std::string &path);

// Fills 'size' bytes from the system's random source; false when it fails.
bool systemRandom(unsigned char *bytes, size_t size);

// A short hidden name for a temporary file, so that it fits wherever the
// target's name fits.
std::string randomHiddenName();

inline bool isSpecialOrFolder(TargetKind kind) {
    return kind == TargetKind::folder || kind == TargetKind::special;
}

inline Outcome refusalFor(TargetKind kind) {
    return {kind == TargetKind::folder ? Failure::folder : Failure::notRegular, 0};
}

} // namespace rozorav::files::detail
