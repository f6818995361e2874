// The password's own memory and conversions, on each system: SecretText keeps
// its bytes through growth, trims and moves; convertSecret gives the bytes
// gbk::convert would and refuses what has no form in the target.
#include "platform.h"
#include "secret_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace rozorav::jobs;

TEST(SecretText, KeepsItsBytesThroughGrowthTrimsAndMoves) {
    SecretText text;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        text.push_back(c);
        expected += c;
    }
    EXPECT_EQ(text.view(), expected);
    text.removePrefix(3);
    text.setSize(text.size() - 2);
    expected = expected.substr(3, expected.size() - 5);
    EXPECT_EQ(text.view(), expected);

    SecretText other;
    other.append("xyz");
    other = std::move(text);
    EXPECT_EQ(other.view(), expected);
    const SecretText moved(std::move(other));
    EXPECT_EQ(moved.view(), expected);
}

struct Conversion {
    const char *name;
    std::string input;
    const char *from;
    const char *to;
    std::optional<std::string> expected; // nullopt: refused
};

void PrintTo(const Conversion &c, std::ostream *os) {
    *os << c.name;
}

class ConvertSecret : public testing::TestWithParam<Conversion> {};

TEST_P(ConvertSecret, GivesTheTargetBytesOrRefuses) {
    const Conversion &c = GetParam();
    SecretText out;
    out.append("left over");
    const bool converted = convertSecret(c.input, c.from, c.to, out);
    EXPECT_EQ(converted, c.expected.has_value());
    EXPECT_EQ(out.view(), c.expected.value_or(""));
}

// 青岚 is C7 E0 E1 B0 in GBK; AA A1 lies in GBK's user-defined area.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertSecret,
    testing::Values(Conversion{"Utf8ToGbk", "青岚", "UTF-8", "GBK", "\xC7\xE0\xE1\xB0"},
                    Conversion{"GbkToUtf8", "\xC7\xE0\xE1\xB0", "GBK", "UTF-8", "青岚"},
                    Conversion{"AsciiUnchanged", "pw 1", "UTF-8", "GBK", "pw 1"},
                    Conversion{"Empty", "", "UTF-8", "GBK", ""},
                    Conversion{"NoGbkForm", "\xF0\x9F\x98\x80", "UTF-8", "GBK", std::nullopt},
                    Conversion{"NotUtf8", "\xC7\xE0", "UTF-8", "UTF-8", std::nullopt},
                    Conversion{"GbkUserDefinedArea", "\xAA\xA1", "GBK", "UTF-8", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
