// The two directions of a record description. A record's layout is written
// once, as a function template over an IO type that names each field in
// stored order; RecordWriter appends the fields, RecordReader takes them back
// out of bounded bytes. What one direction writes the other passes over,
// field by field, so writer and reader cannot disagree about a width.
//
// Field kinds, each in both directions:
//   u32, i32      a 32-bit field the record carries
//   stored(v)     a 32-bit value kept as stored: written as v, passed over
//   zeros(n)      n reserved zero bytes: written, passed over
//   bytes(b)      fixed bytes: written, passed over
//   storedText(t) a NUL-terminated text kept as stored: written, passed over
//   cstring(s)    a NUL-terminated text the record carries
//   name(s, n)    a NUL-padded name of n bytes
//   text(s)       a counted text (length, bytes, no terminator)
//   picture(p)    a counted picture; a non-empty one must begin like a GIF
//   block(n)      a counted block of n zero bytes, passed over whatever its length
//   list(v, w, f) a count, then that many elements of w bytes each, described by f
#pragma once

#include "byte_reader.h"
#include "byte_writer.h"
#include "gif_header.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rozorav::image {

class RecordWriter {
  public:
    explicit RecordWriter(ByteWriter &w) : w_(w) {}

    void u32(uint32_t v) { w_.u32(v); }
    void i32(int32_t v) { w_.i32(v); }
    void stored(uint32_t v) { w_.u32(v); }
    void zeros(size_t n) { w_.zeros(n); }
    void bytes(std::span<const uint8_t> b) { w_.bytes(b); }
    void storedText(std::string_view t) { w_.cstring(t); }
    void cstring(std::string_view s) { w_.cstring(s); }
    // `s` must be shorter than `size`.
    void name(std::string_view s, size_t size) {
        w_.text(s);
        w_.zeros(size - s.size());
    }
    void text(std::string_view s) {
        w_.u32(static_cast<uint32_t>(s.size()));
        w_.text(s);
    }
    void picture(std::span<const uint8_t> p) {
        w_.u32(static_cast<uint32_t>(p.size()));
        w_.bytes(p);
    }
    void block(uint32_t length) {
        w_.u32(length);
        w_.zeros(length);
    }
    template <class T, class Each> void list(const std::vector<T> &items, uint32_t, Each each) {
        w_.u32(static_cast<uint32_t>(items.size()));
        for (const T &item : items)
            each(*this, item);
    }

  private:
    ByteWriter &w_;
};

// Reads through a ByteReader, whose first failure sticks: after one, fields
// read as zero and empty, and the caller looks at the reader's error.
class RecordReader {
  public:
    explicit RecordReader(ByteReader &r) : r_(r) {}

    void u32(uint32_t &v) { v = r_.u32(); }
    void i32(int32_t &v) { v = r_.i32(); }
    void stored(uint32_t) { r_.skip(4); }
    void zeros(size_t n) { r_.skip(n); }
    void bytes(std::span<const uint8_t> b) { r_.skip(b.size()); }
    void storedText(std::string_view) { r_.cstring(); }
    void cstring(std::string &s) { s = std::string(r_.cstring()); }
    // Fails with BadSectionHeader when the name fills its bytes.
    void name(std::string &s, size_t size) {
        auto b = r_.bytes(size);
        if (r_.failed())
            return;
        const auto nul = std::find(b.begin(), b.end(), uint8_t{0});
        if (nul == b.end())
            r_.fail(Error::BadSectionHeader);
        s.assign(b.begin(), nul);
    }
    // Fails with TextHasZeroByte when the text holds one.
    void text(std::string &s) {
        auto b = r_.bytes(r_.u32(), Error::CountTooLarge);
        if (std::find(b.begin(), b.end(), uint8_t{0}) != b.end())
            r_.fail(Error::TextHasZeroByte);
        s.assign(b.begin(), b.end());
    }
    // A view into the bytes read; fails with BadPicture when a non-empty one
    // is not a GIF stream.
    void picture(std::span<const uint8_t> &p) {
        p = r_.bytes(r_.u32(), Error::CountTooLarge);
        if (!p.empty() && !gifScreen(p))
            r_.fail(Error::BadPicture);
    }
    void block(uint32_t) { r_.skip(r_.u32()); }
    // Fails with CountTooLarge, before allocating, when the count's elements
    // cannot fit in what remains.
    template <class T, class Each> void list(std::vector<T> &items, uint32_t width, Each each) {
        const uint32_t count = r_.u32();
        if (uint64_t(count) * width > r_.remaining())
            r_.fail(Error::CountTooLarge);
        if (r_.failed())
            return;
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            each(*this, items.emplace_back());
    }

  private:
    ByteReader &r_;
};

// Measures a fixed-width description at compile time: the offset of one
// field and the width of the whole record.
class FieldOffset {
  public:
    constexpr explicit FieldOffset(const void *field) : field_(field) {}

    constexpr void u32(const uint32_t &v) { pass(&v, 4); }
    constexpr void i32(const int32_t &v) { pass(&v, 4); }
    constexpr void stored(uint32_t) { pass(nullptr, 4); }
    constexpr void zeros(size_t n) { pass(nullptr, n); }
    constexpr void bytes(std::span<const uint8_t> b) { pass(nullptr, b.size()); }
    template <class S> constexpr void name(const S &s, size_t size) { pass(&s, size); }

    // The offset of the field named at construction; the width when none was met.
    constexpr uint32_t offset() const { return found_ ? offset_ : at_; }

  private:
    constexpr void pass(const void *field, size_t width) {
        if (field && field == field_) {
            offset_ = at_;
            found_ = true;
        }
        at_ += static_cast<uint32_t>(width);
    }

    const void *field_;
    uint32_t at_ = 0;
    uint32_t offset_ = 0;
    bool found_ = false;
};

// Where a description puts `member` of its record (a fixed-width one); the
// record's width for a null member.
template <class Record, class Member>
constexpr uint32_t offsetOf(void (*describe)(FieldOffset &, Record &), Member Record::*member) {
    Record r{};
    FieldOffset probe(member ? &(r.*member) : nullptr);
    describe(probe, r);
    return probe.offset();
}
template <class Record> constexpr uint32_t widthOf(void (*describe)(FieldOffset &, Record &)) {
    return offsetOf(describe, static_cast<uint32_t Record::*>(nullptr));
}

} // namespace rozorav::image
