// The conversions at the program's edges give the bytes of the shared vectors
// on every platform, and refuse rather than replace.
#include "gbk.h"
#include "text_vectors.h"

#include <gtest/gtest.h>

namespace {

using rozorav::gbk::convert;
using text_vectors::Vector;

// Each Vector from text_vectors.h is one case, and an empty gbk field marks a text that GBK cannot
// hold.
class TextVectors : public testing::TestWithParam<Vector> {};

TEST_P(TextVectors, GbkHoldsItsCharactersOnlyAndGb18030HoldsAll) {
    const Vector &v = GetParam();
    // When GBK has no bytes for the text, fromUtf8 must return nullopt rather than substitute
    // replacement characters.
    if (v.gbk.empty()) {
        EXPECT_EQ(rozorav::gbk::fromUtf8(v.utf8), std::nullopt);
    } else {
        EXPECT_EQ(rozorav::gbk::fromUtf8(v.utf8), v.gbk);
        EXPECT_EQ(rozorav::gbk::toUtf8(v.gbk), v.utf8);
    }
    // Every vector must round-trip through GB18030 in both directions, including texts such as the
    // Emoji vector whose code is four bytes long.
    EXPECT_EQ(convert(v.utf8, "UTF-8", "GB18030"), v.gb18030);
    EXPECT_EQ(convert(v.gb18030, "GB18030", "UTF-8"), v.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextVectors, testing::ValuesIn(text_vectors::kVectors),
                         [](const auto &info) { return std::string(info.param.name); });

struct Refusal {
    const char *name;
    std::string input;
    const char *from;
    const char *to;
};

class Refusals : public testing::TestWithParam<Refusal> {};

// A refused input yields nullopt as a whole; no partial or substituted output is accepted.
TEST_P(Refusals, GiveNothing) {
    const Refusal &r = GetParam();
    EXPECT_EQ(convert(r.input, r.from, r.to), std::nullopt);
}

// Covers malformed input (cut-off sequences, a lone surrogate), GBK codes in the undefined and
// user-defined areas, a private-use character going to GBK, and broken GB18030. A lone byte 80 is
// the euro sign in GBK (see the Euro vector) but must be refused as GB18030.
INSTANTIATE_TEST_SUITE_P(
    Texts, Refusals,
    testing::Values(Refusal{"InvalidUtf8", "a\xC3", "UTF-8", "GBK"},
                    Refusal{"LoneSurrogateInUtf8", "\xED\xA0\x80", "UTF-8", "GB18030"},
                    Refusal{"TruncatedGbk", "\xBC", "GBK", "UTF-8"},
                    Refusal{"UndefinedGbk", "\xFF\xFF", "GBK", "UTF-8"},
                    // GBK's user-defined areas: Windows' code page 936 has them.
                    Refusal{"GbkUserDefinedArea", "\xAA\xA1", "GBK", "UTF-8"},
                    Refusal{"GbkUserDefinedAreaBelow", "\xA1\x40", "GBK", "UTF-8"},
                    Refusal{"PrivateUseToGbk", "\xEE\x80\x80", "UTF-8", "GBK"},
                    Refusal{"LoneEightyInGb18030", "\x80", "GB18030", "UTF-8"},
                    Refusal{"TruncatedFourByteCode", "\x81\x30\x81", "GB18030", "UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
