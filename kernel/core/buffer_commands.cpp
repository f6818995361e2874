/*
 * Byte-buffer commands built on bufferPart, so left parts, right parts and split pieces share the
 * source's bytes where they can. Counts are clamped first so that each range handed to bufferPart
 * lies inside the buffer, and a null buffer counts as empty.
 */
#include "kernel/core/buffer_commands.h"

#include "kernel/core/blocks.h"
#include "separator_scan.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace kcore {
namespace {

uint64_t sizeOf(const kc_buffer *b) { return b ? b->size : 0; }

// Zero or negative counts give 0, and counts past the end give the size; for example, size 5 with
// n = 9 gives 5.
uint64_t clamp(const kc_buffer *b, int64_t n) {
    if (n <= 0)
        return 0;
    return std::min<uint64_t>(static_cast<uint64_t>(n), sizeOf(b));
}

std::span<const uint8_t> bytesOf(const kc_buffer *b) {
    return sizeOf(b) ? std::span<const uint8_t>(b->data, b->size) : std::span<const uint8_t>();
}

} // namespace

kc_buffer *leftPart(const kc_buffer *b, int64_t n) { return bufferPart(b, 0, clamp(b, n)); }

kc_buffer *rightPart(const kc_buffer *b, int64_t n) {
    uint64_t count = clamp(b, n);
    // For example, size 5 with n = 2 starts the part at offset 3.
    return bufferPart(b, sizeOf(b) - count, count);
}

kc_buffer *textToBuffer(std::string_view text) {
    kc_buffer *b = newBuffer(text.size());
    if (b && !text.empty())
        std::memcpy(writableBytes(b), text.data(), text.size());
    return b;
}

kc_buffer_list *split(const kc_buffer *b, const kc_buffer *separator) {
    std::vector<uint64_t> at = rozorav::protect::findOccurrences(bytesOf(b), bytesOf(separator));
    // n occurrences cut the buffer into n + 1 pieces.
    kc_buffer_list *list = newList(at.size() + 1);
    if (!list)
        return nullptr;
    const uint64_t sepSize = sizeOf(separator);
    uint64_t start = 0;
    for (uint64_t i = 0; i <= at.size(); ++i) {
        // Where two occurrences touch or overlap, the piece between is empty.
        const uint64_t end = i < at.size() ? std::max(at[i], start) : sizeOf(b);
        list->items[i] = bufferPart(b, start, end - start);
        if (!list->items[i]) {
            // Releasing the list also releases the pieces already stored; slots not yet filled are
            // null.
            releaseBlock(list);
            return nullptr;
        }
        if (i < at.size())
            start = std::max(start, at[i] + sepSize);
    }
    return list;
}

} // namespace kcore
