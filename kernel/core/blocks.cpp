/*
 * Allocates every block the kernel hands out with a hidden header in front, so releaseBlock can
 * tell plain blocks, buffers and lists apart from the pointer alone. Buffer bytes live in a
 * separate Storage with a sharer count. bufferPart adds a sharer instead of copying, and each
 * released buffer drops one. Releasing a list releases its items too, and a process-wide counter
 * tracks live blocks for liveBlocks.
 */
#include "kernel/core/blocks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kcore {
namespace {

enum class Kind : uint32_t { Plain = 1, Buffer = 2, List = 3 };

constexpr uint64_t kMagic = 0x6B636F7265626C6BULL; // "kcoreblk"

// Bytes shared by a buffer and the parts cut from it.
struct Storage {
    // The number of buffers whose data points into these bytes.
    std::atomic<uint64_t> sharers;
    uint64_t size;
    // The bytes start right after the struct, in the same allocation.
    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(this + 1); }
};

struct alignas(16) Header {
    uint64_t magic;
    Kind kind;
    Storage *storage; // Buffer: the shared bytes, or null for the empty buffer
};

// Incremented by every allocate and decremented by every release, for all kinds.
std::atomic<int64_t> live{0};

Header *headerOf(const void *block) {
    // The header sits immediately before the address handed out, which holds only for pointers
    // that came from allocate.
    return reinterpret_cast<Header *>(const_cast<char *>(static_cast<const char *>(block)) -
                                      sizeof(Header));
}

void *allocate(Kind kind, uint64_t size) {
    // Keeps the addition below from wrapping.
    if (size > UINT64_MAX - sizeof(Header))
        return nullptr;
    // calloc zeroes the block, so allocateBlock's memory and a new text's terminator need no
    // further writes.
    void *raw = std::calloc(1, sizeof(Header) + size);
    if (!raw)
        return nullptr;
    // storage starts null; newBuffer and bufferPart fill it in afterwards.
    auto *h = new (raw) Header{kMagic, kind, nullptr};
    ++live;
    return h + 1;
}

Storage *newStorage(uint64_t size) {
    if (size > UINT64_MAX - sizeof(Storage))
        return nullptr;
    void *raw = std::malloc(sizeof(Storage) + size);
    if (!raw)
        return nullptr;
    // Storage bytes come from malloc and are not zeroed.
    auto *s = new (raw) Storage{};
    s->sharers = 1;
    s->size = size;
    return s;
}

void drop(Storage *s) {
    // Null is the empty buffer's storage and is ignored. The last sharer frees the bytes.
    if (s && --s->sharers == 0) {
        s->~Storage();
        std::free(s);
    }
}

} // namespace

void *allocateBlock(uint64_t size) { return allocate(Kind::Plain, size); }

void releaseBlock(const void *block) {
    if (!block)
        return;
    Header *h = headerOf(block);
    if (h->magic != kMagic)
        std::abort(); // released twice or never ours: memory is no longer trustworthy
    if (h->kind == Kind::Buffer) {
        drop(h->storage);
    } else if (h->kind == Kind::List) {
        // Items are released one by one, and a null item is ignored by the recursive call.
        auto *list = static_cast<const kc_buffer_list *>(block);
        for (uint64_t i = 0; i < list->count; ++i)
            releaseBlock(list->items[i]);
    }
    h->magic = 0;
    --live;
    std::free(h);
}

char *newText(std::string_view text) {
    // One extra byte holds the terminator, already zero from calloc. An empty text is a one-byte
    // block holding only the zero.
    auto *t = static_cast<char *>(allocate(Kind::Plain, text.size() + 1));
    if (t && !text.empty())
        std::memcpy(t, text.data(), text.size());
    return t;
}

kc_buffer *newBuffer(uint64_t size) {
    Storage *s = nullptr;
    // A zero-size buffer gets no storage and null data.
    if (size) {
        s = newStorage(size);
        if (!s)
            return nullptr;
    }
    auto *b = static_cast<kc_buffer *>(allocate(Kind::Buffer, sizeof(kc_buffer)));
    if (!b) {
        // The storage made above is given back when the buffer itself cannot be made.
        drop(s);
        return nullptr;
    }
    headerOf(b)->storage = s;
    b->size = size;
    b->data = s ? s->bytes() : nullptr;
    return b;
}

uint8_t *writableBytes(kc_buffer *buffer) { return const_cast<uint8_t *>(buffer->data); }

kc_buffer *bufferPart(const kc_buffer *source, uint64_t offset, uint64_t size) {
    Header *h = source ? headerOf(source) : nullptr;
    // Only a live kernel buffer with storage can share. Anything else is copied into a fresh
    // buffer, and a zero-size part becomes the empty buffer.
    const bool shareable = h && h->magic == kMagic && h->kind == Kind::Buffer && h->storage;
    if (!shareable || size == 0) {
        kc_buffer *copy = newBuffer(size);
        if (copy && size)
            std::memcpy(writableBytes(copy), source->data + offset, size);
        return copy;
    }
    auto *b = static_cast<kc_buffer *>(allocate(Kind::Buffer, sizeof(kc_buffer)));
    if (!b)
        return nullptr;
    // Another sharer: the source's bytes now last until this part is released too.
    ++h->storage->sharers;
    headerOf(b)->storage = h->storage;
    b->size = size;
    b->data = source->data + offset;
    return b;
}

kc_buffer_list *newList(uint64_t count) {
    // Refuses counts whose slot array would overflow the block size.
    if (count > (UINT64_MAX - sizeof(kc_buffer_list)) / sizeof(kc_buffer *))
        return nullptr;
    auto *list = static_cast<kc_buffer_list *>(
        allocate(Kind::List, sizeof(kc_buffer_list) + count * sizeof(kc_buffer *)));
    if (!list)
        return nullptr;
    list->count = count;
    // The slot array follows the list in the same block, and its slots start null because of
    // calloc.
    list->items = reinterpret_cast<kc_buffer **>(list + 1);
    return list;
}

int64_t liveBlocks() { return live; }

} // namespace kcore
