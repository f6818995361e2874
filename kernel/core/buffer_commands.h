// The byte-buffer commands. Results are new blocks the caller releases; null
// means memory was short.
#pragma once

#include "kcore_abi.h"

#include <cstdint>
#include <string_view>

namespace kcore {

// First / last n bytes; n is clamped to [0, size].
kc_buffer *leftPart(const kc_buffer *b, int64_t n);
kc_buffer *rightPart(const kc_buffer *b, int64_t n);

kc_buffer *textToBuffer(std::string_view text);

// Cuts `b` at every position where `separator` starts, overlapping ones
// included; keeps the empty pieces at either end. An empty separator gives the
// whole buffer as one piece. Pieces share the bytes of `b` when they can.
kc_buffer_list *split(const kc_buffer *b, const kc_buffer *separator);

} // namespace kcore
