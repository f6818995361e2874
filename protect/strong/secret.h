// Memory for keys and passwords: allocated with sodium_malloc (guarded, kept
// out of swap where the system allows), wiped and freed by sodium_free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace rozorav::protect::strong {

// Calls sodium_init once; false when libsodium cannot be used.
bool sodiumReady();

class SecretBytes {
  public:
    SecretBytes() = default;
    // 'size' bytes, or an empty object (valid() false) when memory is short.
    explicit SecretBytes(size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    SecretBytes &operator=(SecretBytes &&other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    bool valid() const { return data_ != nullptr; }
    uint8_t *data() { return data_; }
    const uint8_t *data() const { return data_; }
    size_t size() const { return size_; }
    std::span<uint8_t> span() { return {data_, size_}; }
    std::span<const uint8_t> span() const { return {data_, size_}; }

  private:
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

} // namespace rozorav::protect::strong
