// Memory the kernel hands to the program: plain blocks, texts, byte buffers
// and buffer lists. Every block carries a hidden header, so one release
// service frees any of them. Buffers cut from a kernel buffer share its bytes
// instead of copying them; the bytes go when the last sharer is released.
#pragma once

#include "kcore_abi.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kcore {

// A zeroed block of `size` bytes; null when memory is short.
void *allocateBlock(uint64_t size);

// Releases anything this file handed out; null is ignored.
void releaseBlock(const void *block);

// A new text holding `text` and a terminating zero; null when memory is short.
char *newText(std::string_view text);

// A new buffer of `size` uninitialised bytes the caller fills through
// writableBytes; null when memory is short.
kc_buffer *newBuffer(uint64_t size);
uint8_t *writableBytes(kc_buffer *buffer);

// A buffer holding bytes [offset, offset + size) of `source`, sharing them
// when `source` is a kernel buffer and copying them otherwise. The range must
// lie inside `source`. Null when memory is short.
kc_buffer *bufferPart(const kc_buffer *source, uint64_t offset, uint64_t size);

// A list of `count` empty slots for buffers; releasing it releases the
// buffers stored in it. Null when memory is short.
kc_buffer_list *newList(uint64_t count);

// Blocks handed out and not yet released, for tests of ownership.
int64_t liveBlocks();

} // namespace kcore
