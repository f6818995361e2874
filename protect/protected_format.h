// The protected-file format: a picture cut in two, its halves stored in swapped
// order with a separator between them that carries the password in plain.
//
//   tail (picture bytes h..n-1) | "@#$---@#$" | password | "@#$---@#$" | head (bytes 0..h-1)
//
// with n the picture's length and h = n / 2 rounded down. There is no header, no
// length field and no checksum. This is not encryption: anyone who has the file
// can read the password in it.
//
// Restore rule: the file is cut at every position where the separator built from
// the given password starts, overlapping positions included. The password fits
// only when there is exactly one such position and the part before it is as
// long as the part after it or one byte longer, as in every file written by
// this layout; the picture is then the part after the separator followed by
// the part before it. Pictures of 0 and 1 byte restore (a piece at either end
// may be empty).
//
// Passwords are GBK bytes: every function here takes them as they are, byte for
// byte, with no trimming or conversion. All lengths are 64-bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "separator_scan.h"

namespace rozorav::protect {

// The 9 bytes that open and close the separator: 40 23 24 2D 2D 2D 40 23 24.
inline constexpr std::string_view marker = "@#$---@#$";

// marker + password + marker, 18 + password.size() bytes.
std::string separatorBytes(std::string_view passwordGbk);

// True when the password's bytes hold the marker. Such a password must not be
// used to protect: the separator then holds shorter separators, so other
// passwords would find one occurrence in the file too. Both writers refuse it.
bool holdsMarker(std::string_view passwordGbk);

// Length of the head (the first part of the picture, stored last): n / 2 rounded down.
constexpr uint64_t headLength(uint64_t pictureLength) {
    return pictureLength / 2;
}

// Length of the protected file for a picture of n bytes and a password of k
// bytes: n + 18 + k. The caller keeps n + k + 18 within 64 bits.
constexpr uint64_t protectedSize(uint64_t pictureLength, uint64_t passwordLength) {
    return pictureLength + 2 * marker.size() + passwordLength;
}

// A stretch of a buffer or file: offset and length in bytes.
struct ByteRange {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const ByteRange &) const = default;
};

// How to write a protected file without copying the picture in memory: write
// the picture's bytes 'tail', then 'separator', then the picture's bytes 'head'.
struct ProtectPlan {
    ByteRange tail;        // picture bytes h .. n-1, written first
    std::string separator; // separatorBytes(password)
    ByteRange head;        // picture bytes 0 .. h-1, written last
};

// The plan for a picture of pictureLength bytes.
ProtectPlan planProtect(uint64_t pictureLength, std::string_view passwordGbk);

// The protected bytes of a picture, as one new buffer of protectedSize() bytes.
std::vector<uint8_t> protect(std::span<const uint8_t> picture, std::string_view passwordGbk);

// Tells, before anything is written, whether the file that protect() would
// make of a picture can ever be restored with the same password: whether the
// separator occurs in it exactly once. Where the picture's own bytes repeat
// the separator, a second occurrence lies wholly in the tail, wholly in the
// head, or overlaps the real separator from the tail's last or the head's
// first separator-1 bytes; an occurrence that straddles the picture's cut
// point does no harm, since the cut parts it. Feed the picture's bytes in
// order, in chunks of any size; memory use does not grow with the picture.
class RestorableCheck {
  public:
    RestorableCheck(uint64_t pictureLength, std::string_view passwordGbk);

    void feed(std::span<const uint8_t> chunk);

    // True once the answer is known to be "not restorable" whatever follows.
    bool decided() const { return headScanner_.full() || tailScanner_.full(); }

    // The answer once exactly pictureLength bytes have been fed; false when
    // fewer or more were fed.
    bool restorable() const;

  private:
    std::string separator_;
    uint64_t pictureLength_;
    uint64_t headLength_;
    uint64_t fed_ = 0;
    SeparatorScanner headScanner_; // picture bytes 0 .. h-1
    SeparatorScanner tailScanner_; // picture bytes h .. n-1
    std::string headStart_;        // the head's first separator-1 bytes (or fewer)
    std::string tailEnd_;          // the tail's last separator-1 bytes (or fewer)
};

// The same answer for a picture held in memory: true exactly when
// planRestore(protect(picture, password), password) finds the password fits.
bool restorable(std::span<const uint8_t> picture, std::string_view passwordGbk);

// The restore rule's verdict on a file cut at every occurrence of the
// separator: pieceCount pieces in file order, empty ones included, the first
// two of firstLength and secondLength bytes (not looked at unless pieceCount
// is 2). The password fits exactly when there are two pieces and the first,
// the picture's tail, is as long as the second, its head, or one byte longer.
bool cutFits(uint64_t pieceCount, uint64_t firstLength, uint64_t secondLength);

// Where the picture lies in a protected file whose password fits. The picture
// is the bytes 'second' followed by the bytes 'first'; either may be empty.
struct RestorePlan {
    ByteRange first;  // before the separator: the picture's tail
    ByteRange second; // after the separator: the picture's head
    uint64_t pictureLength() const { return first.length + second.length; }
    bool operator==(const RestorePlan &) const = default;
};

// Applies the restore rule to a protected file read in chunks of any size:
// feed() every byte in order, then finish(). Stops looking once the separator
// has been seen twice, so feed() may be skipped from then on (see decided()).
class RestoreScanner {
  public:
    explicit RestoreScanner(std::string_view passwordGbk);

    void feed(std::span<const uint8_t> chunk);

    // True once the outcome is known to be "does not fit" whatever follows.
    bool decided() const { return scanner_.full(); }

    // The plan for the bytes fed so far, or nullopt when the password does not fit.
    std::optional<RestorePlan> finish() const;

  private:
    uint64_t separatorLength_;
    SeparatorScanner scanner_;
};

// The restore rule over bytes held in memory; nullopt when the password does not fit.
std::optional<RestorePlan> planRestore(std::span<const uint8_t> protectedBytes,
                                       std::string_view passwordGbk);

// The restored picture as a new buffer, or nullopt when the password does not fit.
std::optional<std::vector<uint8_t>> restore(std::span<const uint8_t> protectedBytes,
                                            std::string_view passwordGbk);

} // namespace rozorav::protect
