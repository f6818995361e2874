/*
 * Converts between GB18030 bytes and code points using the included tables. Two-byte codes map
 * through a 126 × 190 grid of code points, plus a short list of two-byte codes beyond the BMP.
 * Four-byte codes are read as one linear number: below kSupplementaryStart they map through runs
 * of consecutive code points, and from it on they map directly to U+10000 onward. Encoding builds
 * a reverse index of the grid once and finds a run by binary search over code points.
 */
#include "gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace rozorav::gb18030 {

namespace {

// One run maps 'length' consecutive linear numbers to as many consecutive code points.
struct FourByteRun {
    uint16_t linear;
    uint16_t codePoint;
    uint16_t length;
};

struct TwoByteBeyondBmp {
    uint16_t code;
    uint32_t codePoint;
};

#include "gb18030_table.inc"

constexpr int kTrails = 190;
constexpr uint32_t kSupplementaryStart = 189000; // the linear number of 90 30 81 30
// 189000 + 0xFFFFF = 1237575, the linear number of U+10FFFF.
constexpr uint32_t kLastLinear = kSupplementaryStart + (0x10FFFF - 0x10000);

bool isLead(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}

bool isDigit(uint8_t b) {
    return b >= 0x30 && b <= 0x39;
}

// The place of a two-byte trail among the 190, or -1.
int trailIndex(uint8_t b) {
    // 0x40 to 0x7E give 0 to 62, and 0x80 to 0xFE give 63 to 189; 0x7F is not a trail.
    if (b >= 0x40 && b <= 0x7E)
        return b - 0x40;
    if (b >= 0x80 && b <= 0xFE)
        return b - 0x41;
    return -1;
}

uint8_t trailAt(int index) {
    // The inverse of trailIndex: 62 gives 0x7E, and 63 gives 0x80.
    return static_cast<uint8_t>(index < 0x3F ? 0x40 + index : 0x41 + index);
}

std::optional<char32_t> twoByte(uint8_t lead, uint8_t trail) {
    const int t = trailIndex(trail);
    if (t < 0)
        return std::nullopt;
    // A 0 in the grid marks a place with no BMP code point; the full code is then looked up among
    // the codes beyond the BMP.
    if (const uint16_t c = kTwoByteCodePoints[(lead - 0x81) * kTrails + t])
        return c;
    const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
    for (const TwoByteBeyondBmp &b : kTwoByteBeyondBmp)
        if (b.code == code)
            return static_cast<char32_t>(b.codePoint);
    return std::nullopt;
}

std::optional<char32_t> fourByte(uint32_t linear) {
    if (linear >= kSupplementaryStart)
        return linear <= kLastLinear
                   ? std::optional<char32_t>(0x10000 + linear - kSupplementaryStart)
                   : std::nullopt;
    // The runs are in code-point order, and one (U+E7C7, moved in 2005) is
    // out of place in number order: a plain walk over the few runs.
    for (const FourByteRun &run : kFourByteRuns)
        if (linear >= run.linear && linear < uint32_t{run.linear} + run.length)
            return static_cast<char32_t>(run.codePoint + (linear - run.linear));
    return std::nullopt;
}

void appendFourByte(std::string &out, uint32_t linear) {
    // Undoes the linear number digit by digit: 189000 gives b4 0x30, then 18900 gives b3 0x81,
    // then 150 gives b2 0x30 and b1 0x90, that is, 90 30 81 30.
    const char b4 = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    const char b3 = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    const char b2 = static_cast<char>(0x30 + linear % 10);
    const char b1 = static_cast<char>(0x81 + linear / 10);
    out += {b1, b2, b3, b4};
}

// For each BMP code point, its two-byte code's place in kTwoByteCodePoints
// plus one, or 0: built once, at first use.
const std::array<uint16_t, 0x10000> &twoByteCodes() {
    static const auto table = [] {
        // The 128 KiB array lives on the heap for the rest of the program. Where a code point sits
        // at two places in the grid, the later place wins.
        auto t = std::make_unique<std::array<uint16_t, 0x10000>>();
        t->fill(0);
        for (size_t i = 0; i < std::size(kTwoByteCodePoints); ++i)
            if (kTwoByteCodePoints[i] != 0)
                (*t)[kTwoByteCodePoints[i]] = static_cast<uint16_t>(i + 1);
        return t;
    }();
    return *table;
}

std::optional<uint32_t> bmpLinear(char32_t c) {
    // Relies on the runs being sorted by code point, and takes the last run that starts at or
    // before c.
    const auto after = std::upper_bound(
        std::begin(kFourByteRuns), std::end(kFourByteRuns), c,
        [](char32_t value, const FourByteRun &run) { return value < run.codePoint; });
    if (after == std::begin(kFourByteRuns))
        return std::nullopt;
    const FourByteRun &run = *(after - 1);
    if (c >= char32_t{run.codePoint} + run.length)
        return std::nullopt;
    return run.linear + (c - run.codePoint);
}

} // namespace

std::optional<std::u32string> decode(std::string_view bytes) {
    std::u32string out;
    // Each code point takes at least one byte, so the input size bounds the output.
    out.reserve(bytes.size());
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    while (i < bytes.size()) {
        const uint8_t b1 = at(i);
        if (b1 < 0x80) {
            out += static_cast<char32_t>(b1);
            ++i;
            continue;
        }
        // A byte 0x80 or 0xFF, or a lead byte with nothing after it, is not a code.
        if (!isLead(b1) || i + 1 >= bytes.size())
            return std::nullopt;
        const uint8_t b2 = at(i + 1);
        std::optional<char32_t> c;
        if (isDigit(b2)) {
            if (i + 3 >= bytes.size() || !isLead(at(i + 2)) || !isDigit(at(i + 3)))
                return std::nullopt;
            // Four digits in bases 10, 126 and 10: 81 30 81 30 gives 0, and 81 30 82 30 gives 10.
            const uint32_t linear =
                (((b1 - 0x81u) * 10 + (b2 - 0x30u)) * 126 + (at(i + 2) - 0x81u)) * 10 +
                (at(i + 3) - 0x30u);
            c = fourByte(linear);
            i += 4;
        } else {
            c = twoByte(b1, b2);
            i += 2;
        }
        if (!c)
            return std::nullopt;
        out += *c;
    }
    return out;
}

std::optional<std::string> encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size() * 2);
    for (const char32_t c : codePoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return std::nullopt;
        } else if (c >= 0x10000) {
            // A few characters beyond the BMP have two-byte codes, so these are tried before the
            // linear four-byte form.
            const auto two =
                std::find_if(std::begin(kTwoByteBeyondBmp), std::end(kTwoByteBeyondBmp),
                             [c](const TwoByteBeyondBmp &b) { return b.codePoint == c; });
            if (two != std::end(kTwoByteBeyondBmp))
                out += {static_cast<char>(two->code >> 8), static_cast<char>(two->code & 0xFF)};
            else
                appendFourByte(out, kSupplementaryStart + (c - 0x10000));
        } else if (const uint16_t place = twoByteCodes()[c]) {
            const int index = place - 1;
            // Grid place 190 gives lead 0x82 and trail 0x40.
            out += {static_cast<char>(0x81 + index / kTrails),
                    static_cast<char>(trailAt(index % kTrails))};
        } else if (const auto linear = bmpLinear(c)) {
            appendFourByte(out, *linear);
        } else {
            // A BMP code point with neither a two-byte code nor a run has no code at all.
            return std::nullopt;
        }
    }
    return out;
}

} // namespace rozorav::gb18030
