// The program's own GB18030: the codes of each kind, the refusals, and a round
// trip of every BMP character and of characters beyond it.
#include "gb18030.h"

#include <gtest/gtest.h>

namespace {

using rozorav::gb18030::decode;
using rozorav::gb18030::encode;

struct Code {
    const char *name;
    std::u32string codePoints;
    std::string bytes;
};

class Codes : public testing::TestWithParam<Code> {};

TEST_P(Codes, ReadAndWriteBothWays) {
    const Code &c = GetParam();
    EXPECT_EQ(encode(c.codePoints), c.bytes);
    EXPECT_EQ(decode(c.bytes), c.codePoints);
}

INSTANTIATE_TEST_SUITE_P(Gb18030, Codes,
                         testing::Values(Code{"Empty", U"", ""},
                                         Code{"Ascii", U"a/b.gif", "a/b.gif"},
                                         Code{"GbkTwoByte", U"\u52A0\u5BC6", "\xBC\xD3\xC3\xDC"},
                                         Code{"EuroInTwoBytes", U"\u20AC", "\xA2\xE3"},
                                         Code{"FirstFourByteCode", U"\u0080", "\x81\x30\x81\x30"},
                                         Code{"LastBmpCode", U"\uFFFF", "\x84\x31\xA4\x39"},
                                         Code{"FirstBeyondBmp", U"\U00010000", "\x90\x30\x81\x30"},
                                         Code{"LastBeyondBmp", U"\U0010FFFF", "\xE3\x32\x9A\x35"},
                                         Code{"BeyondBmpInTwoBytes", U"\U00020087", "\xFE\x51"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Gb18030, RefusesWhatIsNoCode) {
    for (const char *bytes : {"\x80", "\xFF", "\x81", "\x81\x30", "\x81\x30\x81", "\x81\x7F",
                              "\x84\x31\xA5\x30", "\xE3\x32\x9A\x36", "\x81\x30\x81\x3A"})
        EXPECT_EQ(decode(bytes), std::nullopt) << testing::PrintToString(std::string(bytes));
    // Surrogates, past Unicode, and private-use code points given up for characters.
    for (char32_t c : {U'\xD800', U'\xDFFF', char32_t{0x110000}, U'\xE78D', U'\xE864'})
        EXPECT_EQ(encode(std::u32string(1, c)), std::nullopt) << std::hex << uint32_t(c);
}

TEST(Gb18030, EveryCharacterComesBackAsItWent) {
    // Every BMP code point but the surrogates and the 24 given-up private ones,
    // then every 97th beyond.
    int refused = 0;
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::u32string one(1, c);
        const auto bytes = encode(one);
        if (!bytes) {
            ++refused;
            continue;
        }
        ASSERT_EQ(decode(*bytes), one) << std::hex << uint32_t(c);
    }
    EXPECT_EQ(refused, 24);
}

} // namespace
