// The progress line fitted to the terminal: never wider than the terminal
// less its last column, with the percentage and the time left kept longest.
#include "progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rozorav::cli::displayWidth;
using rozorav::cli::fitToColumns;
using rozorav::cli::ProgressFigures;
using rozorav::cli::progressLine;
using rozorav::jobs::Language;

// Byte counts in the figures are whole MiB.
constexpr uint64_t kMiB = 1024 * 1024;

// Each of the three CJK characters takes two columns, a combining mark takes none, and each byte
// that is not valid UTF-8 takes one.
TEST(DisplayWidth, CountsWideCharactersTwiceAndMarksNever) {
    EXPECT_EQ(displayWidth("photo.jpg"), 9);
    EXPECT_EQ(displayWidth("图片集"), 6);
    EXPECT_EQ(displayWidth("e\xCC\x81"), 1); // e and a combining acute accent
    EXPECT_EQ(displayWidth("\xFF\xFE"
                           "a"),
              3); // invalid bytes count one each
}

struct LineCase {
    const char *name;
    Language language;
    ProgressFigures figures;
    int columns;
    std::string expected;
};

// Lets gtest name a failing case by its name rather than print its fields.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << c.name;
}

class ProgressLine : public testing::TestWithParam<LineCase> {};

// The line must equal the expected text and be no wider than columns - 1. In the table, the tool
// name goes first as space shrinks, then the byte counts and rate, then the name is cut from its
// front. The percentage and time left are cut last.
TEST_P(ProgressLine, FitsAndKeepsWhatMattersMost) {
    const LineCase &c = GetParam();
    const std::string line = progressLine(c.language, c.figures, c.columns);
    EXPECT_EQ(line, c.expected);
    EXPECT_LE(displayWidth(line), c.columns - 1) << line;
}

// 45 of 100 MiB in 9 s: 5.0 MiB/s, 55 MiB left, 11 s.
const ProgressFigures kHalfway{"photo.jpg", 45 * kMiB, 100 * kMiB, 9};
// This name is too wide for narrower lines, so it is shortened from its front and keeps its end.
const ProgressFigures kLongName{"/home/user/Pictures/2026/summer/图片集/beach.jpg", 45 * kMiB,
                                100 * kMiB, 9};
// With no total there is no percentage or time left, only the bytes so far and the rate.
const ProgressFigures kStream{"standard input", 45 * kMiB, std::nullopt, 9};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressLine,
    testing::Values(
        LineCase{"Wide", Language::english, kHalfway, 120,
                 "rozorav-cli: photo.jpg: 45%, 45.0 of 100.0 MiB, 5.0 MiB/s, 0:11 left"},
        LineCase{"WideChinese", Language::chinese, kHalfway, 120,
                 "rozorav-cli: photo.jpg：45%，45.0 / 100.0 MiB，5.0 MiB/s，剩余 0:11"},
        LineCase{"ToolNameGoesFirst", Language::english, kHalfway, 60,
                 "photo.jpg: 45%, 45.0 of 100.0 MiB, 5.0 MiB/s, 0:11 left"},
        LineCase{"ThenTheRate", Language::english, kHalfway, 50,
                 "photo.jpg: 45%, 45.0 of 100.0 MiB, 0:11 left"},
        LineCase{"Narrow", Language::english, kHalfway, 40,
                 "rozorav-cli: photo.jpg: 45%, 0:11 left"},
        LineCase{"NarrowChinese", Language::chinese, kHalfway, 40,
                 "rozorav-cli: photo.jpg：45%，剩余 0:11"},
        LineCase{"LongNameKeepsItsEnd", Language::english, kLongName, 60,
                 "…集/beach.jpg: 45%, 45.0 of 100.0 MiB, 5.0 MiB/s, 0:11 left"},
        LineCase{"LongNameNarrow", Language::english, kLongName, 40,
                 "…ummer/图片集/beach.jpg: 45%, 0:11 left"},
        LineCase{"NoRoomForTheName", Language::english, kHalfway, 20,
                 "45%, 0:11 left"},
        LineCase{"BarelyAnyRoom", Language::english, kHalfway, 8,
                 "45%, 0:"},
        LineCase{"StreamOfUnknownLength", Language::english, kStream, 120,
                 "rozorav-cli: standard input: 45.0 MiB, 5.0 MiB/s"},
        LineCase{"StreamNarrow", Language::english, kStream, 30,
                 "…d input: 45.0 MiB, 5.0 MiB/s"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(FitToColumns, CutsAtACharacterBoundary) {
    // "rozorav-cli: " takes 13 columns and "正在" takes 4, for 17. The next character would bring
    // the width to 19, past 18, so the cut comes before it and never inside its UTF-8 bytes.
    EXPECT_EQ(fitToColumns("rozorav-cli: 正在派生密钥…", 18), "rozorav-cli: 正在");
    EXPECT_EQ(fitToColumns("short", 80), "short");
}

} // namespace
