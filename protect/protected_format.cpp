/*
 * Implements the legacy format. The picture is cut at headLength into a head and a tail, then
 * written as tail, separator (marker, password, marker), head. Restoring scans for the separator:
 * it must occur exactly once, and the bytes before it (the old tail) must be as long as, or one
 * longer than, the bytes after it (the old head). RestorableCheck predicts this while a picture
 * streams past, so protecting can refuse a password whose separator would show up a second time.
 * The free functions feed a whole buffer in one call to these streaming classes.
 */
#include "protected_format.h"

#include <algorithm>

namespace rozorav::protect {

namespace {

std::span<const uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

template <class Bytes> auto slice(Bytes &bytes, ByteRange range) {
    return bytes.subspan(static_cast<size_t>(range.offset), static_cast<size_t>(range.length));
}

} // namespace

std::string separatorBytes(std::string_view passwordGbk) {
    std::string separator;
    separator.reserve(2 * marker.size() + passwordGbk.size());
    separator.append(marker).append(passwordGbk).append(marker);
    return separator;
}

bool holdsMarker(std::string_view passwordGbk) {
    return passwordGbk.find(marker) != std::string_view::npos;
}

// Exactly one separator gives two pieces. With 4 bytes before and 3 after the cut fits; with 3
// before and 4 after it does not.
bool cutFits(uint64_t pieceCount, uint64_t firstLength, uint64_t secondLength) {
    return pieceCount == 2 && (firstLength == secondLength || firstLength == secondLength + 1);
}

// The tail runs from h to the end and the head is the first h bytes; protect() writes the tail
// first.
ProtectPlan planProtect(uint64_t pictureLength, std::string_view passwordGbk) {
    const uint64_t h = headLength(pictureLength);
    return ProtectPlan{ByteRange{h, pictureLength - h}, separatorBytes(passwordGbk),
                       ByteRange{0, h}};
}

std::vector<uint8_t> protect(std::span<const uint8_t> picture, std::string_view passwordGbk) {
    const ProtectPlan plan = planProtect(picture.size(), passwordGbk);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(protectedSize(picture.size(), passwordGbk.size())));
    const auto tail = slice(picture, plan.tail);
    const auto head = slice(picture, plan.head);
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), plan.separator.begin(), plan.separator.end());
    out.insert(out.end(), head.begin(), head.end());
    return out;
}

RestorableCheck::RestorableCheck(uint64_t pictureLength, std::string_view passwordGbk)
    : separator_(separatorBytes(passwordGbk)), pictureLength_(pictureLength),
      headLength_(headLength(pictureLength)),
      // One occurrence wholly inside either part already decides.
      headScanner_(asBytes(separator_), 1), tailScanner_(asBytes(separator_), 1) {}

void RestorableCheck::feed(std::span<const uint8_t> chunk) {
    // start is where this chunk begins in the picture. fed_ grows even after a decision, so
    // restorable() can still check that the full length arrived.
    const uint64_t start = fed_;
    fed_ += chunk.size();
    if (decided())
        return;
    // A stray occurrence that overlaps the real separator can hold at most separator length minus
    // one picture bytes on either side. With a 10-byte separator, that is 9 tail bytes before it
    // and 9 head bytes after it.
    const uint64_t edge = separator_.size() - 1; // bytes that can reach across a boundary
    // The part of [from, to) of the picture that this chunk holds.
    auto part = [&](uint64_t from, uint64_t to) {
        from = std::max(from, start);
        to = std::min(to, fed_);
        return from < to ? chunk.subspan(static_cast<size_t>(from - start),
                                         static_cast<size_t>(to - from))
                         : std::span<const uint8_t>{};
    };
    auto keep = [](std::string &kept, std::span<const uint8_t> bytes) {
        kept.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    };
    headScanner_.feed(part(0, headLength_));
    tailScanner_.feed(part(headLength_, pictureLength_));
    // The first edge bytes of the head and the last edge bytes of the tail build up across chunks,
    // ready for the boundary check.
    keep(headStart_, part(0, std::min(edge, headLength_)));
    const uint64_t tailLength = pictureLength_ - headLength_;
    keep(tailEnd_, part(pictureLength_ - std::min(edge, tailLength), pictureLength_));
}

// Before every byte is fed, or once a scanner found a separator wholly inside one part, the answer
// is no.
bool RestorableCheck::restorable() const {
    if (fed_ != pictureLength_ || decided())
        return false;
    // Every occurrence that touches the real separator lies within this window
    // of the protected file; the real one is always there.
    const std::string window = tailEnd_ + separator_ + headStart_;
    // Allowing two matches shows whether anything besides the real separator appears across its
    // edges.
    return findOccurrences(asBytes(window), asBytes(separator_), 2).size() == 1;
}

bool restorable(std::span<const uint8_t> picture, std::string_view passwordGbk) {
    RestorableCheck check(picture.size(), passwordGbk);
    check.feed(picture);
    return check.restorable();
}

// Only the length is kept; the separator bytes themselves go to the scanner.
RestoreScanner::RestoreScanner(std::string_view passwordGbk)
    : separatorLength_(2 * marker.size() + passwordGbk.size()),
      // A second occurrence already means "does not fit": no need to look further.
      scanner_(asBytes(separatorBytes(passwordGbk)), 2) {}

void RestoreScanner::feed(std::span<const uint8_t> chunk) {
    if (!decided())
        scanner_.feed(chunk);
}

// With no occurrence there is one piece, so cutFits fails. Example: 21 bytes fed, an 8-byte
// separator at offset 7 gives first {0,7} and second {15,6}; 7 is 6 plus 1, so it fits.
std::optional<RestorePlan> RestoreScanner::finish() const {
    const auto &found = scanner_.occurrences();
    // Occurrences are capped at two, so the count of pieces is at most three.
    const uint64_t pieceCount = found.size() + 1;
    const uint64_t at = found.empty() ? 0 : found.front();
    const uint64_t afterSeparator = found.empty() ? 0 : at + separatorLength_;
    const RestorePlan plan{ByteRange{0, at},
                           ByteRange{afterSeparator, scanner_.bytesFed() - afterSeparator}};
    if (!cutFits(pieceCount, plan.first.length, plan.second.length))
        return std::nullopt;
    return plan;
}

std::optional<RestorePlan> planRestore(std::span<const uint8_t> protectedBytes,
                                       std::string_view passwordGbk) {
    RestoreScanner scanner(passwordGbk);
    scanner.feed(protectedBytes);
    return scanner.finish();
}

std::optional<std::vector<uint8_t>> restore(std::span<const uint8_t> protectedBytes,
                                            std::string_view passwordGbk) {
    const auto plan = planRestore(protectedBytes, passwordGbk);
    if (!plan)
        return std::nullopt;
    const auto first = slice(protectedBytes, plan->first);
    const auto second = slice(protectedBytes, plan->second);
    std::vector<uint8_t> picture;
    picture.reserve(static_cast<size_t>(plan->pictureLength()));
    // Putting the second range first puts the head back in front of the tail.
    picture.insert(picture.end(), second.begin(), second.end());
    picture.insert(picture.end(), first.begin(), first.end());
    return picture;
}

} // namespace rozorav::protect
