// The fuzz target's stand-in for Argon2id: a fixed key whatever the password,
// salt and costs, so that the fuzzer reaches the header MAC and the chunks.
#pragma once

#include "strong/keyring.h"

#include <algorithm>

namespace strong_fuzz {

using namespace rozorav::protect::strong;

inline Error fixedKey(std::span<uint8_t> key, std::span<const uint8_t>, const Salt &, KdfParams) {
    std::fill(key.begin(), key.end(), 0x5A);
    return Error::None;
}

} // namespace strong_fuzz
