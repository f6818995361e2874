// Where the strong format reads from and writes to: the caller's file, pipe or
// memory. The library never opens a file itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace rozorav::protect::strong {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to into.size() bytes and returns how many; 0 only at the end.
    // nullopt when reading failed.
    virtual std::optional<size_t> read(std::span<uint8_t> into) = 0;
    // The number of bytes this source gives in all, when known (for progress).
    virtual std::optional<uint64_t> size() const { return std::nullopt; }
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all of 'bytes'; false when writing failed.
    virtual bool write(std::span<const uint8_t> bytes) = 0;
};

// Reads a buffer that the caller keeps alive.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : rest_(bytes), size_(bytes.size()) {}
    std::optional<size_t> read(std::span<uint8_t> into) override;
    std::optional<uint64_t> size() const override { return size_; }

  private:
    std::span<const uint8_t> rest_;
    uint64_t size_;
};

// Appends to a vector that the caller keeps alive.
class VectorSink : public ByteSink {
  public:
    explicit VectorSink(std::vector<uint8_t> &out) : out_(out) {}
    bool write(std::span<const uint8_t> bytes) override;

  private:
    std::vector<uint8_t> &out_;
};

// Called after each batch of chunks: bytes done so far and the total when the
// source knows it. Sealing counts payload bytes; opening counts file bytes.
using Progress = std::function<void(uint64_t done, std::optional<uint64_t> total)>;

} // namespace rozorav::protect::strong
