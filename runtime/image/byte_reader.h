// A bounded, non-owning cursor over little-endian bytes. It never reads
// outside its view; the first failure sticks, and a failed cursor gives zeros
// and empty views from then on.
#pragma once

#include "image_error.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace rozorav::image {

class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> view) : view_(view) {}

    // A cursor over `size` bytes at `offset` of `whole`; failed with
    // `error` when they do not lie inside it.
    static ByteReader at(std::span<const uint8_t> whole, uint64_t offset, uint64_t size,
                         Error error = Error::Truncated) {
        if (offset > whole.size() || size > whole.size() - offset) {
            ByteReader r;
            r.fail(error);
            return r;
        }
        return ByteReader(whole.subspan(offset, size));
    }

    uint32_t u32() {
        uint32_t v = 0;
        if (auto b = take(4); b.size() == 4)
            std::memcpy(&v, b.data(), 4);
        return toHost(v);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // The next `n` bytes; empty, and failed with `error`, when fewer remain.
    std::span<const uint8_t> bytes(uint64_t n, Error error = Error::Truncated) {
        return take(n, error);
    }
    void skip(uint64_t n) { take(n); }

    // A text up to its zero byte, which is consumed and not returned.
    std::string_view cstring() {
        if (failed())
            return {};
        auto rest = view_.subspan(pos_);
        const void *nul = std::memchr(rest.data(), 0, rest.size());
        if (!nul) {
            fail(Error::UnterminatedText);
            return {};
        }
        size_t n = static_cast<size_t>(static_cast<const uint8_t *>(nul) - rest.data());
        pos_ += n + 1;
        return {reinterpret_cast<const char *>(rest.data()), n};
    }

    // A sub-cursor over the next `n` bytes, which this cursor passes over.
    ByteReader sub(uint64_t n, Error error = Error::Truncated) {
        auto b = take(n, error);
        ByteReader r(b);
        if (failed())
            r.fail(error_);
        return r;
    }

    // Keeps the first failure only.
    void fail(Error error) {
        if (error_ == Error::None)
            error_ = error;
    }
    bool failed() const { return error_ != Error::None; }
    Error error() const { return error_; }
    uint64_t remaining() const { return failed() ? 0 : view_.size() - pos_; }
    uint64_t position() const { return pos_; }
    bool atEnd() const { return remaining() == 0; }

  private:
    std::span<const uint8_t> take(uint64_t n, Error error = Error::Truncated) {
        if (failed())
            return {};
        if (n > view_.size() - pos_) {
            fail(error);
            return {};
        }
        auto b = view_.subspan(pos_, static_cast<size_t>(n));
        pos_ += n;
        return b;
    }
    static uint32_t toHost(uint32_t le) {
        if constexpr (std::endian::native == std::endian::big)
            return __builtin_bswap32(le);
        return le;
    }

    std::span<const uint8_t> view_;
    uint64_t pos_ = 0;
    Error error_ = Error::None;
};

} // namespace rozorav::image
