// Finding every occurrence of a byte string (the separator) in bytes that come
// either whole or in chunks. One scanner serves both, so a restore of bytes held
// in memory and a restore of a file read piece by piece cannot disagree.
//
// Occurrence rule: every position at which the needle starts is an occurrence,
// overlapping ones included ("aa" occurs three times in "aaaa").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rozorav::protect {

// Scans a stream of bytes fed in chunks of any size, the empty chunk included.
// Keeps the last needle-1 bytes between chunks, so an occurrence that straddles
// a chunk boundary is found exactly once. Memory use does not grow with the
// stream: only the recorded positions (at most maxCount) are kept.
class SeparatorScanner {
  public:
    // How candidates are found; both give the same occurrences. 'portable'
    // uses no vector instructions (tests use it to hold the two to one answer).
    enum class Method { fastest, portable };

    // needle: copied, so the caller's buffer need not outlive the scanner. An
    // empty needle never matches. maxCount: recording stops once that many
    // occurrences are found; further input is then ignored.
    explicit SeparatorScanner(std::span<const uint8_t> needle, uint64_t maxCount = UINT64_MAX,
                              Method method = Method::fastest);

    // Scans the next bytes of the stream.
    void feed(std::span<const uint8_t> chunk);

    // Start offsets counted from the first byte ever fed, in increasing order.
    const std::vector<uint64_t> &occurrences() const { return found_; }

    // True once maxCount occurrences are recorded: more input changes nothing.
    bool full() const { return found_.size() >= maxCount_; }

    // Number of bytes fed so far (including those ignored once full).
    uint64_t bytesFed() const { return fed_; }

    // Search tables, built once from the needle; opaque outside the scanner.
    struct Pattern {
        std::vector<uint8_t> bytes;
        size_t rare1 = 0;             // offset of the rarer filter byte
        size_t rare2 = 0;             // offset of the second filter byte (> rare1 when m >= 2)
        std::vector<uint32_t> border; // Knuth-Morris-Pratt failure function
    };

  private:
    void scan(const uint8_t *data, size_t size, uint64_t offset);

    Pattern pattern_;
    uint64_t maxCount_;
    Method method_;
    std::vector<uint64_t> found_;
    std::vector<uint8_t> carry_;
    std::vector<uint8_t> joint_; // carry + start of the next chunk, reused across feeds
    uint64_t fed_ = 0;
};

// Start positions of every occurrence of needle in haystack, overlapping ones
// included, in increasing order; at most maxCount of them (the first ones). An
// empty needle finds nothing.
std::vector<uint64_t> findOccurrences(std::span<const uint8_t> haystack,
                                      std::span<const uint8_t> needle,
                                      uint64_t maxCount = UINT64_MAX);

} // namespace rozorav::protect
