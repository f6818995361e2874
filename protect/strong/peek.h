// The stored name of a sealed file, known before the whole file is opened:
// for a save dialog that proposes the original name.
#pragma once

#include "keyring.h"
#include "strong_format.h"

#include <cstdint>
#include <span>

namespace rozorav::protect::strong {

// Checks the header of 'file' (the whole sealed file or at least its start),
// derives its key through 'keyring' (which keeps it, so a later open() of the
// same file does not derive again) and opens only the first chunk, where the
// stored name lies. Error::None with the stored name; otherwise open()'s
// error for the header or first chunk (WrongPassword, damage, ...). A later
// chunk is not looked at: open() still decides whether the file is whole.
Opened peekStoredName(Keyring &keyring, std::span<const uint8_t> file);

} // namespace rozorav::protect::strong
