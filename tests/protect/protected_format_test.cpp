/*
 * Checks the protected picture format. protect splits a picture at half its length and writes the
 * tail, then a separator, then the head; the separator is a marker, the password bytes and the
 * marker again. restore accepts a file only when that separator occurs exactly once, overlapping
 * occurrences counted, and the piece before it is as long as the piece after it or one byte
 * longer. Table cases pin exact bytes and accept or reject outcomes. Randomized cases compare the
 * streaming checkers RestorableCheck and RestoreScanner, fed in chunks of every size, against
 * whole-buffer planRestore and protect-then-restore.
 */
#include "protected_format.h"

#include "gbk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace rozorav::protect;

// Views the string's bytes without copying, so the span is valid only while s lives unchanged.
std::span<const uint8_t> bytes(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// Turns output bytes back into a std::string so EXPECT_EQ can compare and print them against
// expected text.
std::string text(const std::vector<uint8_t> &v) {
    return std::string(v.begin(), v.end());
}

// "40 23 24" -> "@#$"
std::string hex(std::string_view spaced) {
    std::string out;
    // Skips spaces and parses the next two characters as one base-16 byte, so "40 23" yields the
    // bytes 0x40 and 0x23.
    for (size_t i = 0; i < spaced.size();) {
        if (spaced[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(spaced.substr(i, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

// Encodes UTF-8 test text as GBK bytes, the form the passwords take inside protected files.
std::string gbk(const char *utf8) {
    return rozorav::gbk::fromUtf8(utf8).value();
}

// The 9-byte marker written on each side of the password; the LengthsBeyondThirtyTwoBits test
// spells the whole separator for "pw" as text.
const std::string kMarkerHex = "40 23 24 2D 2D 2D 40 23 24";

// One exact-bytes case: the picture, the password as UTF-8, and the whole expected protected file
// spelled in hex.
struct FormatVector {
    const char *name;
    std::string picture;
    const char *passwordUtf8;
    std::string expectedHex;
};

// Lets gtest show a failing parameter by its case name instead of its raw bytes.
void PrintTo(const FormatVector &c, std::ostream *os) {
    *os << c.name;
}

class FormatVectors : public testing::TestWithParam<FormatVector> {};

// Each vector is checked three ways: protect yields exactly the expected bytes, protectedSize
// predicts their count without building them, and restore of those bytes gives the picture back.
TEST_P(FormatVectors, ProtectLaysOutTailSeparatorHead) {
    const auto &v = GetParam();
    const std::string password = gbk(v.passwordUtf8);
    const std::string expected = hex(v.expectedHex);
    EXPECT_EQ(text(protect(bytes(v.picture), password)), expected);
    EXPECT_EQ(protectedSize(v.picture.size(), password.size()), expected.size());
    EXPECT_EQ(restore(bytes(expected), password),
              std::vector<uint8_t>(v.picture.begin(), v.picture.end()));
}

// The head is the first floor(n/2) bytes and the tail the rest, written first: for 7 bytes the
// tail DEFG (4) precedes the separator and the head ABC (3) follows it, while a 1-byte picture has
// an empty head, so the file ends with the separator.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatVectors,
    testing::Values(
        // 7 bytes: head 3 (ABC), tail 4 (DEFG).
        FormatVector{"SevenBytesAscii", "ABCDEFG", "pw",
                     "44 45 46 47 " + kMarkerHex + " 70 77 " + kMarkerHex + " 41 42 43"},
        FormatVector{"SixBytesCutThreeAndThree", "ABCDEF", "1",
                     "44 45 46 " + kMarkerHex + " 31 " + kMarkerHex + " 41 42 43"},
        FormatVector{"EmptyPictureIsTheSeparatorAlone", "", "pw",
                     kMarkerHex + " 70 77 " + kMarkerHex},
        FormatVector{"OneBytePictureThenSeparator", "Z", "pw",
                     "5A " + kMarkerHex + " 70 77 " + kMarkerHex},
        FormatVector{"ChinesePasswordTwoBytesEach", "ABCDEFG", "青岚竹影松风",
                     "44 45 46 47 " + kMarkerHex + " C7 E0 E1 B0 D6 F1 D3 B0 CB C9 B7 E7 " +
                         kMarkerHex + " 41 42 43"},
        FormatVector{"MixedPasswordKeepsBlanks", "ABCDEFG", " a青 ",
                     "44 45 46 47 " + kMarkerHex + " 20 61 C7 E0 20 " + kMarkerHex + " 41 42 43"}),
    [](const auto &info) { return std::string(info.param.name); });

// Protects a picture and returns the file as text, for building restore inputs.
std::string protectedText(const std::string &picture, const std::string &password) {
    return text(protect(bytes(picture), password));
}

// A protected file by the layout rule: tail, marker, password, marker, head.
std::string laidOut(const std::string &tail, const std::string &password, const std::string &head) {
    // Builds files by hand, so pieces of any lengths can be tried, including ones protect would
    // never write.
    return tail + hex(kMarkerHex) + password + hex(kMarkerHex) + head;
}

// Older writers took any password: this one's separator holds the separators
// of "x" and of "y", each cutting the file unevenly.
const std::string kMarkerPassword = "x@#$---@#$y";
// With M the marker, the separator here reads M x M y M. Searched as the separator of "x", it
// starts after the 4-byte tail but leaves 13 bytes after it (y, a marker and ABC). Searched as
// that of "y", it has 14 bytes before it and 3 after.
const std::string kMarkerPasswordFile = laidOut("DEFG", kMarkerPassword, "ABC");

// Restore outcome case: the file bytes, the password tried, and the picture expected back, if any.
struct RestoreCase {
    const char *name;
    std::string protectedBytes;
    std::string password;
    std::optional<std::string> picture; // nullopt: the password does not fit
};

void PrintTo(const RestoreCase &c, std::ostream *os) {
    *os << c.name;
}

class RestoreOutcomes : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreOutcomes, FollowTheOneBalancedOccurrenceRule) {
    const auto &c = GetParam();
    const auto restored = restore(bytes(c.protectedBytes), c.password);
    // has_value is asserted first so a wrong outcome stops before restored is dereferenced.
    ASSERT_EQ(restored.has_value(), c.picture.has_value());
    if (c.picture) {
        EXPECT_EQ(text(*restored), *c.picture);
    }
}

// A picture whose last ten bytes and the real separator's first marker form a
// second occurrence overlapping the real one.
const std::string kOverlapPicture = "0123456789@#$---@#$x";

// Protecting the 20-byte overlap picture with "x" puts its tail, a marker and then x, right before
// the separator, so the x separator occurs at 0 and at 10 and the file is refused; with "y" only
// the real occurrence at 10 matches, with 10 bytes on each side. A separator plus 40 dots lands
// the separator in the head, giving two occurrences. Blanks around the password count as bytes, so
// " pw" and "pw " fail.
INSTANTIATE_TEST_SUITE_P(
    Table, RestoreOutcomes,
    testing::Values(
        RestoreCase{"RightPassword", protectedText("ABCDEFG", "pw"), "pw", "ABCDEFG"},
        RestoreCase{"RightChinesePassword", protectedText("picture", gbk("青岚竹影松风")),
                    gbk("青岚竹影松风"), "picture"},
        RestoreCase{"WrongPassword", protectedText("ABCDEFG", "pw"), "pX", std::nullopt},
        RestoreCase{"LeadingBlank", protectedText("ABCDEFG", "pw"), " pw", std::nullopt},
        RestoreCase{"TrailingBlank", protectedText("ABCDEFG", "pw"), "pw ", std::nullopt},
        RestoreCase{"NeverProtected", "an ordinary picture", "pw", std::nullopt},
        RestoreCase{"EmptyFile", "", "", std::nullopt},
        RestoreCase{"SeparatorInsideThePicture",
                    protectedText(separatorBytes("pw") + std::string(40, '.'), "pw"), "pw",
                    std::nullopt},
        RestoreCase{"OverlappingOccurrence", protectedText(kOverlapPicture, "x"), "x",
                    std::nullopt},
        RestoreCase{"OverlapNeedsTheSamePassword", protectedText(kOverlapPicture, "y"), "y",
                    kOverlapPicture},
        RestoreCase{"EmptyPicture", protectedText("", "pw"), "pw", ""},
        RestoreCase{"OneBytePicture", protectedText("Z", "pw"), "pw", "Z"},
        RestoreCase{"EmptyPasswordIsAPassword", protectedText("ABCDEFG", ""), "", "ABCDEFG"},
        // Before the separator as long as after it, or one byte longer: nothing else.
        RestoreCase{"PiecesOfEqualLength", laidOut("DEF", "pw", "ABC"), "pw", "ABCDEF"},
        RestoreCase{"FirstPieceTwoBytesLonger", laidOut("CDEFG", "pw", "AB"), "pw", std::nullopt},
        RestoreCase{"SecondPieceOneByteLonger", laidOut("EFG", "pw", "ABCD"), "pw", std::nullopt},
        RestoreCase{"SeparatorAtTheEndOfTwoBytes", laidOut("AB", "pw", ""), "pw", std::nullopt},
        RestoreCase{"SeparatorAtTheStart", laidOut("", "pw", "A"), "pw", std::nullopt},
        RestoreCase{"MarkerInPasswordOlderFile", kMarkerPasswordFile, kMarkerPassword, "ABCDEFG"},
        RestoreCase{"MarkerInPasswordFirstPart", kMarkerPasswordFile, "x", std::nullopt},
        RestoreCase{"MarkerInPasswordSecondPart", kMarkerPasswordFile, "y", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct CutCase {
    uint64_t pieces, first, second;
    bool fits;
};

TEST(CutFits, TwoPiecesTheFirstAsLongOrOneByteLonger) {
    // Only two pieces fit, with the first equal to the second or one byte longer; {2, 0, 0} is an
    // empty picture and {2, 1, 0} a one-byte picture whose byte is all tail.
    for (const CutCase c :
         {CutCase{2, 4, 3, true}, CutCase{2, 3, 3, true}, CutCase{2, 1, 0, true},
          CutCase{2, 0, 0, true}, CutCase{2, 5, 3, false}, CutCase{2, 3, 4, false},
          CutCase{2, 0, 1, false}, CutCase{1, 0, 0, false}, CutCase{0, 0, 0, false},
          CutCase{3, 4, 3, false}})
        EXPECT_EQ(cutFits(c.pieces, c.first, c.second), c.fits)
            << c.pieces << " pieces, " << c.first << " and " << c.second << " bytes";
}

TEST(HoldsMarker, LooksAtTheBytes) {
    // holdsMarker is a raw byte search: the marker must appear whole, so dropping its first byte
    // or one dash misses it, and GBK character boundaries are ignored.
    EXPECT_TRUE(holdsMarker(kMarkerPassword));
    EXPECT_TRUE(holdsMarker(hex(kMarkerHex)));
    EXPECT_FALSE(holdsMarker(hex(kMarkerHex).substr(1)));
    EXPECT_FALSE(holdsMarker("@#$--@#$"));
    EXPECT_FALSE(holdsMarker(""));
    EXPECT_FALSE(holdsMarker(gbk("青岚竹影松风")));
    // 0x81 0x40 is one GBK character, yet its second byte opens the marker.
    EXPECT_TRUE(holdsMarker("\x81" + hex(kMarkerHex)));
}

struct RestorableCase {
    const char *name;
    std::string picture;
    std::string password;
    bool restorable;
};

void PrintTo(const RestorableCase &c, std::ostream *os) {
    *os << c.name;
}

class Restorable : public testing::TestWithParam<RestorableCase> {};

// The cheap restorable prediction on the picture must agree with a real protect-then-restore,
// which must also return the picture when it succeeds.
TEST_P(Restorable, AgreesWithProtectThenRestore) {
    const auto &c = GetParam();
    EXPECT_EQ(restorable(bytes(c.picture), c.password), c.restorable);
    const auto back = restore(protect(bytes(c.picture), c.password), c.password);
    ASSERT_EQ(back.has_value(), c.restorable);
    if (back) {
        EXPECT_EQ(text(*back), c.picture);
    }
}

// 30 dots make a 50-byte picture with the separator at either end, so the separator lies wholly in
// one half. In the 23-byte cases, the tail b@#$---@#$pw followed by the real separator reads as a
// second separator one byte in, so "pw" fails. With "px" the real separator differs, and the file
// passes.
const std::string kDots(30, '.');

// The pictures are cut at half their length: "0123456789ab@#$---@#$pw" (23
// bytes) into the head "0123456789a" and the tail "b@#$---@#$pw".
INSTANTIATE_TEST_SUITE_P(
    Table, Restorable,
    testing::Values(
        RestorableCase{"Ordinary", "ABCDEFG", "pw", true},
        RestorableCase{"TailEndsLikeSeparatorStart", "0123456789ab@#$---@#$pw", "pw", false},
        RestorableCase{"TailEndsLikeAnotherSeparator", "0123456789ab@#$---@#$pw", "px", true},
        RestorableCase{"TailEndsOneByteShort", "0123456789ab@#$---@#$p", "pw", true},
        RestorableCase{"HeadStartsLikeSeparatorEnd", "pw@#$---@#$0123456789ab", "pw", false},
        // The widest overlaps: the two share only a "@#$" at the far end.
        RestorableCase{"TailEndsInAllButTheSeparatorsLastThreeBytes",
                       kDots + separatorBytes("pw").substr(0, 17), "pw", false},
        RestorableCase{"HeadStartsWithAllButTheSeparatorsFirstThreeBytes",
                       separatorBytes("pw").substr(3) + kDots, "pw", false},
        RestorableCase{"SeparatorWhollyInHead", separatorBytes("pw") + kDots, "pw", false},
        RestorableCase{"SeparatorWhollyInTail", kDots + separatorBytes("pw"), "pw", false},
        RestorableCase{"SeparatorAcrossTheMidpoint",
                       "0123456789" + separatorBytes("pw") + "0123456789", "pw", true},
        RestorableCase{"EmptyPicture", "", "pw", true},
        RestorableCase{"OneBytePicture", "@", "pw", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Pictures made of pieces of the separator put occurrences, whole and partial,
// at every place; the check fed in chunks of every size must agree with
// protecting the picture and applying the restore rule.
TEST(RestorableCheck, AgreesWithTheRestoreRuleInChunksOfAnySize) {
    // A fixed seed keeps every failing picture reproducible.
    std::mt19937 rng(5);
    // Passwords made of marker bytes make the separator repeat those bytes, so pieces of it can
    // join into occurrences at more offsets.
    for (const std::string password : {"pw", "@#$", "$---@", "-"}) {
        const std::string separator = separatorBytes(password);
        for (int round = 0; round < 400; ++round) {
            std::string picture;
            // Pictures aim for 0 to 89 bytes; the loop may overshoot by up to a separator plus one
            // byte, and the overshoot is kept.
            const size_t wanted = rng() % 90;
            while (picture.size() < wanted) {
                // Prefixes and suffixes of the separator are what can overlap the real one.
                const size_t length = 1 + rng() % separator.size();
                const size_t kind = rng() % 3;
                // kind 0 takes a prefix, kind 1 a suffix, kind 2 a piece from anywhere; for a
                // 20-byte separator and length 5, kind 2 starts at offset 0 to 15.
                const size_t from = kind == 0   ? 0
                                    : kind == 1 ? separator.size() - length
                                                : rng() % (separator.size() - length + 1);
                picture += separator.substr(from, length);
                // One time in four a random byte follows, breaking up runs of pieces.
                if (rng() % 4 == 0)
                    picture += static_cast<char>(rng());
            }
            // The expected answer comes from actually protecting the picture and running the
            // whole-file restore plan.
            const bool expected =
                planRestore(protect(bytes(picture), password), password).has_value();
            ASSERT_EQ(restorable(bytes(picture), password), expected) << picture;
            // Every chunk size from 1 to the whole picture is tried; feeding stops once the check
            // has decided, and its answer must already be final.
            for (size_t chunk = 1; chunk <= picture.size(); ++chunk) {
                RestorableCheck check(picture.size(), password);
                for (size_t at = 0; at < picture.size() && !check.decided(); at += chunk)
                    check.feed(bytes(picture).subspan(at, std::min(chunk, picture.size() - at)));
                ASSERT_EQ(check.restorable(), expected) << picture << " chunk " << chunk;
            }
        }
    }
}

// The check compares the fed byte count with the declared length, so one byte fewer or more than
// declared gives false.
TEST(RestorableCheck, WantsExactlyThePictureLength) {
    const std::string picture = "ABCDEFG";
    RestorableCheck shortFed(picture.size() + 1, "pw");
    shortFed.feed(bytes(picture));
    EXPECT_FALSE(shortFed.restorable());
    RestorableCheck overFed(picture.size() - 1, "pw");
    overFed.feed(bytes(picture));
    EXPECT_FALSE(overFed.restorable());
}

// ByteRange is an offset and a length: the 4-byte tail at 0, then the head at 4 + 20 = 24 for 3
// bytes, and the two lengths add up to the picture length 7.
TEST(RestorePlan, NamesThePiecesAroundTheSeparator) {
    const std::string file = protectedText("ABCDEFG", "pw"); // DEFG sep(20) ABC
    const auto plan = planRestore(bytes(file), "pw");
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(*plan, (RestorePlan{ByteRange{0, 4}, ByteRange{24, 3}}));
    EXPECT_EQ(plan->pictureLength(), 7u);
}

TEST(RestoreScanner, ChunkedFeedingAgreesWithTheWholeBuffer) {
    std::mt19937 rng(7);
    // Sizes 0 to 3 cover empty and one-byte tails and heads.
    for (size_t n : {0, 1, 2, 3, 31, 64, 257}) {
        std::string picture(n, '\0');
        for (auto &c : picture)
            c = static_cast<char>(rng());
        // Three files per picture: a normal protected one, one whose picture already ends with the
        // separator so a second occurrence appears, and the bare picture with no separator.
        for (const std::string &file :
             {protectedText(picture, "k"), protectedText(picture + separatorBytes("k"), "k"),
              picture}) {
            const auto whole = planRestore(bytes(file), "k");
            // Chunk sizes run to one past the file size, so a single chunk holding the whole file
            // is covered.
            for (size_t chunk = 1; chunk <= file.size() + 1; ++chunk) {
                RestoreScanner scanner("k");
                for (size_t at = 0; at < file.size() && !scanner.decided(); at += chunk)
                    scanner.feed(bytes(file).subspan(at, std::min(chunk, file.size() - at)));
                // A scanner that decides early has rejected the file, so the whole-buffer plan
                // must fail too; otherwise finish must return the same plan.
                if (scanner.decided()) {
                    ASSERT_FALSE(whole.has_value());
                } else {
                    ASSERT_EQ(scanner.finish(), whole) << "size " << n << " chunk " << chunk;
                }
            }
        }
    }
}

TEST(ProtectedFormat, RandomPicturesRoundTrip) {
    std::mt19937 rng(11);
    for (size_t n = 0; n < 300; ++n) {
        std::string picture(n, '\0');
        for (auto &c : picture)
            c = static_cast<char>(rng());
        // The password is one lowercase letter repeated 1 to 8 times, bytes the marker does not
        // contain.
        const std::string password(1 + rng() % 8, static_cast<char>('a' + rng() % 26));
        const auto restored = restore(protect(bytes(picture), password), password);
        ASSERT_TRUE(restored.has_value()) << n;
        ASSERT_EQ(text(*restored), picture);
    }
}

TEST(ProtectedFormat, LengthsBeyondThirtyTwoBits) {
    // (5 << 32) + 1 = 21474836481, so the head is 5 << 31 = 10737418240 bytes and the tail one
    // more; the 12-byte password plus two 9-byte markers add 30.
    const uint64_t n = (uint64_t{5} << 32) + 1; // 20 GiB + 1
    EXPECT_EQ(headLength(n), uint64_t{5} << 31);
    EXPECT_EQ(protectedSize(n, 12), n + 30);
    const ProtectPlan plan = planProtect(n, "pw");
    EXPECT_EQ(plan.tail, (ByteRange{uint64_t{5} << 31, (uint64_t{5} << 31) + 1}));
    EXPECT_EQ(plan.head, (ByteRange{0, uint64_t{5} << 31}));
    EXPECT_EQ(plan.separator, "@#$---@#$pw@#$---@#$");
}

} // namespace
