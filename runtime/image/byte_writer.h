// Appends little-endian fields to a growing byte vector.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rozorav::image {

class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t> &out) : out_(out) {}

    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void text(std::string_view t) { out_.insert(out_.end(), t.begin(), t.end()); }
    // The text and its terminating zero byte.
    void cstring(std::string_view t) {
        text(t);
        out_.push_back(0);
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    // Overwrites four bytes written earlier at `at`.
    void patch(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t size() const { return out_.size(); }

  private:
    std::vector<uint8_t> &out_;
};

} // namespace rozorav::image
