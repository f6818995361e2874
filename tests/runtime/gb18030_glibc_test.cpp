// Linux only: the program's own GB18030 gives glibc's bytes for every BMP
// character and reads every two-byte code as glibc does.
#include "gb18030.h"
#include "gbk.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 by range: one byte below 0x80, two below 0x800, three below 0x10000, four above;
// surrogates are not refused here, so callers skip them.
std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Surrogates are skipped because neither side has bytes for them; for every other BMP code point
// both results must be equal, refusals included.
TEST(Gb18030AgainstGlibc, WritesEveryBmpCharacterAsGlibcDoes) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        ASSERT_EQ(rozorav::gb18030::encode(std::u32string(1, c)),
                  rozorav::gbk::convert(utf8Of(c), "UTF-8", "GB18030"))
            << std::hex << uint32_t(c);
    }
}

TEST(Gb18030AgainstGlibc, ReadsEveryTwoByteCodeAsGlibcDoes) {
    // Lead bytes 0x80..0xFF with trail bytes 0x30..0xFF, covering leads no code uses and pairs
    // that only begin a four-byte code; both sides must agree on accepting or refusing each pair.
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0x30; trail <= 0xFF; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const auto ours = rozorav::gb18030::decode(bytes);
            const auto glibc = rozorav::gbk::convert(bytes, "GB18030", "UTF-8");
            ASSERT_EQ(ours.has_value(), glibc.has_value()) << std::hex << lead << " " << trail;
            if (ours) {
                // Only the first decoded character is compared with glibc's UTF-8.
                ASSERT_EQ(utf8Of((*ours)[0]), *glibc) << std::hex << lead << " " << trail;
            }
        }
}

} // namespace
