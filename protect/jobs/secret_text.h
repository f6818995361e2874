// A password's bytes while the tool holds them: in guarded memory
// (SecretBytes: sodium_malloc, wiped when freed). Growing moves the bytes to a
// larger guarded block and frees, so wipes, the old one: no copy is left in
// ordinary memory.
#pragma once

#include "strong/secret.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sodium.h>
#include <string_view>
#include <utility>

namespace rozorav::jobs {

// Wipes bytes that held a password, in a way the compiler keeps.
inline void wipe(void *bytes, size_t size) {
    sodium_memzero(bytes, size);
}

class SecretText {
  public:
    SecretText() = default;
    // Empty, with room for 'capacity' bytes. Throws std::bad_alloc when
    // guarded memory cannot be had.
    explicit SecretText(size_t capacity) { reserve(capacity); }
    SecretText(SecretText &&other) noexcept
        : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
    // The old bytes go with 'other', wiped when it is freed.
    SecretText &operator=(SecretText &&other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        return *this;
    }

    std::string_view view() const { return {reinterpret_cast<const char *>(bytes_.data()), size_}; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return bytes_.size(); }
    // The room itself, for a reader or converter that writes into it; then
    // setSize() says how much it wrote.
    char *data() { return reinterpret_cast<char *>(bytes_.data()); }
    void setSize(size_t size) {
        if (size < size_)
            wipe(data() + size, size_ - size);
        size_ = std::min(size, capacity());
    }

    void reserve(size_t capacity) {
        if (capacity <= this->capacity())
            return;
        // Multiples of 16: sodium_malloc puts a block at the end of its page,
        // so its start is then aligned for any type (UTF-16 on Windows).
        protect::strong::SecretBytes larger((capacity + 15) / 16 * 16);
        if (!larger.valid())
            throw std::bad_alloc();
        if (size_ > 0)
            std::memcpy(larger.data(), bytes_.data(), size_);
        bytes_ = std::move(larger); // the old block goes, wiped, with 'larger'
    }
    void append(std::string_view bytes) {
        if (bytes.size() > capacity() - size_)
            reserve(std::max(2 * capacity(), size_ + bytes.size()));
        std::memcpy(data() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void push_back(char c) { append({&c, 1}); }
    // Drops the first 'count' bytes.
    void removePrefix(size_t count) {
        count = std::min(count, size_);
        std::memmove(data(), data() + count, size_ - count);
        setSize(size_ - count);
    }
    void clear() { setSize(0); }

  private:
    protect::strong::SecretBytes bytes_;
    size_t size_ = 0;
};

} // namespace rozorav::jobs
