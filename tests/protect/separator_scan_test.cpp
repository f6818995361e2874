/*
 * Checks the separator search: findOccurrences over a whole buffer and the streaming
 * SeparatorScanner, in both its fastest and portable methods, must report every start position of
 * the needle in order, overlapping ones included, and stop at an optional maximum count. Results
 * are compared with a brute-force reference over random haystacks fed in chunks of every size, so
 * partial matches cross chunk boundaries.
 */
#include "separator_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using rozorav::protect::findOccurrences;
using rozorav::protect::SeparatorScanner;
using Method = SeparatorScanner::Method;

std::span<const uint8_t> bytes(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// Every start position of needle in hay, by direct comparison at each position.
std::vector<uint64_t> reference(const std::string &hay, const std::string &needle) {
    std::vector<uint64_t> found;
    // An empty needle yields no positions, as findOccurrences must for it too.
    if (needle.empty())
        return found;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (hay.compare(i, needle.size(), needle) == 0)
            found.push_back(i);
    return found;
}

// Feeds hay in pieces of chunk bytes, the last one shorter, and also checks that the scanner
// counted every byte fed.
std::vector<uint64_t> scanInChunks(const std::string &hay, const std::string &needle, size_t chunk,
                                   Method method, uint64_t maxCount = UINT64_MAX) {
    SeparatorScanner scanner(bytes(needle), maxCount, method);
    for (size_t at = 0; at < hay.size(); at += chunk)
        scanner.feed(bytes(hay).subspan(at, std::min(chunk, hay.size() - at)));
    EXPECT_EQ(scanner.bytesFed(), hay.size());
    return scanner.occurrences();
}

struct OccurrenceCase {
    const char *name;
    std::string hay;
    std::string needle;
    std::vector<uint64_t> expected;
};

void PrintTo(const OccurrenceCase &c, std::ostream *os) {
    *os << c.name;
}

class Occurrences : public testing::TestWithParam<OccurrenceCase> {};

TEST_P(Occurrences, AreEveryStartPositionOverlapsIncluded) {
    const auto &c = GetParam();
    // Chunk size 1 with the portable method makes every match assemble byte by byte across feeds.
    EXPECT_EQ(findOccurrences(bytes(c.hay), bytes(c.needle)), c.expected);
    EXPECT_EQ(scanInChunks(c.hay, c.needle, 1, Method::portable), c.expected);
}

const std::string kSep = "@#$---@#$x@#$---@#$";

// kSep + "x@#$---@#$" reads marker x marker x marker, so the separator appears at 0 and at 10,
// sharing the middle marker. Two touching copies give 0 and 19. With "middle" between them, the
// second copy starts at 19 + 6 = 25.
INSTANTIATE_TEST_SUITE_P(
    Table, Occurrences,
    testing::Values(OccurrenceCase{"RunOfOneLetter", "aaaa", "aa", {0, 1, 2}},
                    OccurrenceCase{"SharedMiddle", "abababa", "aba", {0, 2, 4}},
                    OccurrenceCase{"WholeHaystack", "AB", "AB", {0}},
                    OccurrenceCase{"SeparatorsSharingAMarker", kSep + "x@#$---@#$", kSep, {0, 10}},
                    OccurrenceCase{"SeparatorsTouching", kSep + kSep, kSep, {0, 19}},
                    OccurrenceCase{"OneByteNeedle", "banana", "a", {1, 3, 5}},
                    OccurrenceCase{"NeedleLongerThanHaystack", "ab", "abc", {}},
                    OccurrenceCase{"EmptyHaystack", "", "a", {}},
                    OccurrenceCase{"EmptyNeedleFindsNothing", "abc", "", {}},
                    OccurrenceCase{"AtBothEnds", kSep + "middle" + kSep, kSep, {0, 25}},
                    OccurrenceCase{
                        "ZeroBytes", std::string("\0\0\0", 3), std::string("\0\0", 2), {0, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SeparatorScanner, MaxCountKeepsTheFirstOccurrencesAndStops) {
    const std::string hay = "abababababab";
    EXPECT_EQ(findOccurrences(bytes(hay), bytes(std::string("ab")), 2),
              (std::vector<uint64_t>{0, 2}));
    // After "aba" only the match at 0 is found, so the scanner is not full; the rest adds 2 and
    // reaches the limit, and later matches at 4, 6 and on are not kept.
    SeparatorScanner scanner(bytes(std::string("ab")), 2);
    scanner.feed(bytes(hay).first(3));
    EXPECT_FALSE(scanner.full());
    scanner.feed(bytes(hay).subspan(3));
    EXPECT_TRUE(scanner.full());
    EXPECT_EQ(scanner.occurrences(), (std::vector<uint64_t>{0, 2}));
}

// Haystacks drawn from a small alphabet, or made of pieces of the needle, so
// that partial and overlapping matches straddle chunk boundaries everywhere.
struct RandomCase {
    std::string hay;
    std::string needle;
};

std::vector<RandomCase> randomCases(size_t hayLength, int count) {
    // A fixed seed keeps the cases reproducible.
    std::mt19937 rng(20240611);
    std::vector<RandomCase> cases;
    for (int n = 0; n < count; ++n) {
        // Even cases use "ab" and odd ones "@#$-x", small alphabets where repeats and partial
        // matches are common.
        const std::string alphabet = n % 2 == 0 ? "ab" : "@#$-x";
        const size_t needleLength = 1 + rng() % 24;
        RandomCase c;
        for (size_t i = 0; i < needleLength; ++i)
            c.needle += alphabet[rng() % alphabet.size()];
        while (c.hay.size() < hayLength) {
            if (rng() % 3 == 0) {
                // from is 0 to size - 1 and the length 1 to size - from, so each copied run stays
                // inside the needle.
                const size_t from = rng() % c.needle.size();
                c.hay += c.needle.substr(from, 1 + rng() % (c.needle.size() - from));
            } else {
                c.hay += alphabet[rng() % alphabet.size()];
            }
        }
        // Trims the overshoot of the last appended run to exactly hayLength.
        c.hay.resize(hayLength);
        cases.push_back(c);
    }
    return cases;
}

TEST(SeparatorScanner, ChunksOfEverySizeFindWhatTheWholeBufferFinds) {
    for (const auto &c : randomCases(150, 40)) {
        const auto expected = reference(c.hay, c.needle);
        ASSERT_EQ(findOccurrences(bytes(c.hay), bytes(c.needle)), expected) << c.needle;
        // Chunk sizes reach hay size plus one, so the single-chunk case is included.
        for (Method method : {Method::fastest, Method::portable})
            for (size_t chunk = 1; chunk <= c.hay.size() + 1; ++chunk)
                ASSERT_EQ(scanInChunks(c.hay, c.needle, chunk, method), expected)
                    << "needle " << c.needle << " chunk " << chunk;
    }
}

TEST(SeparatorScanner, ChunksWithALimitStopAtTheSameOccurrences) {
    for (const auto &c : randomCases(120, 20)) {
        auto expected = reference(c.hay, c.needle);
        // With a limit of 2 only the first two reference positions are expected, or fewer if fewer
        // exist.
        expected.resize(std::min<size_t>(expected.size(), 2));
        for (size_t chunk = 1; chunk <= c.hay.size(); ++chunk)
            ASSERT_EQ(scanInChunks(c.hay, c.needle, chunk, Method::fastest, 2), expected);
    }
}

// Long enough that failed candidates exhaust the comparison budget and the
// search switches to its linear fallback part-way through.
TEST(SeparatorScanner, LongHaystacksMatchTheReference) {
    for (const auto &c : randomCases(200000, 6)) {
        const auto expected = reference(c.hay, c.needle);
        for (Method method : {Method::fastest, Method::portable}) {
            // Once as a single chunk and once in 4093-byte chunks, the last of which is shorter.
            ASSERT_EQ(scanInChunks(c.hay, c.needle, c.hay.size(), method), expected);
            ASSERT_EQ(scanInChunks(c.hay, c.needle, 4093, method), expected);
        }
    }
}

} // namespace
