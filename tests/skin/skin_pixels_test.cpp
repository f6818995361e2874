// The skin pictures' pixels: the frame pieces colour by colour, the rules that join the
// title bar's pieces, the caption buttons' faces and the background strip.

#include "decoded_gif.h"
#include "skin_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using rozorav::skin::picture;

namespace {

using Rows = std::vector<std::vector<Colour>>;

// A picture given pixel by pixel: the number of rows sets the height, and each row's length sets
// the width.
struct ExactPicture {
    int number;
    Rows rows; // top to bottom, each left to right
};

std::ostream &operator<<(std::ostream &out, const ExactPicture &p) {
    return out << "picture " << p.number;
}

// Three blue tones used at the frame's edges. Pictures 8 and 9 are left-right mirror images built
// from them.
constexpr Colour kOuter{25, 99, 191}, kMid{82, 156, 248}, kInner{70, 144, 236};

// The title-bar fill colour of each of the 25 rows, top to bottom. Picture 13 repeats it across
// two columns, and picture 11's inner column must match rows 0 to 22.
const std::vector<Colour> kTitleFill = {
    {0, 131, 255},   {156, 230, 255}, {113, 187, 255}, {111, 185, 255}, {109, 183, 255},
    {107, 181, 255}, {105, 179, 255}, {103, 177, 255}, {102, 176, 255}, {101, 175, 255},
    {100, 174, 255}, {98, 172, 255},  {107, 181, 255}, {60, 134, 226},  {68, 142, 234},
    {68, 142, 234},  {71, 145, 237},  {74, 148, 240},  {76, 150, 242},  {78, 152, 244},
    {80, 154, 246},  {84, 158, 250},  {92, 166, 255},  {130, 204, 255}, {60, 134, 226},
};

// Builds picture 13's expected pixels: two equal pixels per row, one row for each entry of
// kTitleFill.
Rows titleFillRows() {
    Rows rows;
    for (Colour c : kTitleFill)
        rows.push_back({c, c});
    return rows;
}

class ExactPixels : public testing::TestWithParam<ExactPicture> {};

// The height is asserted before any row is read, and the width before each row, so a picture of
// the wrong size stops the test instead of comparing misaligned pixels.
TEST_P(ExactPixels, EveryPixelIsAsGiven) {
    const ExactPicture &p = GetParam();
    DecodedGif gif(picture(p.number));
    ASSERT_EQ(gif.file().SHeight, int(p.rows.size()));
    for (int y = 0; y < int(p.rows.size()); ++y) {
        ASSERT_EQ(gif.file().SWidth, int(p.rows[size_t(y)].size()));
        for (int x = 0; x < gif.file().SWidth; ++x)
            EXPECT_EQ(gif.colour(x, y), p.rows[size_t(y)][size_t(x)]) << "at " << x << ", " << y;
    }
}

// Picture 10 is a single row of three pixels, picture 14 a single column of inner, mid and outer,
// and picture 15 two identical rows.
INSTANTIATE_TEST_SUITE_P(
    Skin, ExactPixels,
    testing::Values(
        ExactPicture{8, {{kInner, kMid, kOuter}, {kMid, kMid, kOuter}, {kOuter, kOuter, kOuter}}},
        ExactPicture{9, {{kOuter, kMid, kInner}, {kOuter, kMid, kMid}, {kOuter, kOuter, kOuter}}},
        ExactPicture{10, {{{0, 113, 232}, {96, 170, 252}, {120, 194, 254}}}},
        ExactPicture{13, titleFillRows()}, ExactPicture{14, {{kInner}, {kMid}, {kOuter}}},
        ExactPicture{15, {{kMid, kInner, {0, 107, 218}}, {kMid, kInner, {0, 107, 218}}}}));

// Each channel is compared on its own. For example, (25, 98, 138) is within 8 of (18, 98, 138),
// because only red differs and it differs by 7.
bool near(Colour a, Colour b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Rows 0 to 22 of column 2 equal the fill exactly, so the end meets picture 13 without a seam.
// Rows 23 and 24 take their own colours; row 23 is 115, 189, 255 where the fill has 130, 204, 255.
TEST(TitleLeftEnd, InnerColumnRunsIntoTheFillWithoutASeam) {
    DecodedGif end(picture(11));
    for (int y = 0; y <= 22; ++y)
        EXPECT_EQ(end.colour(2, y), kTitleFill[size_t(y)]) << "row " << y;
    EXPECT_EQ(end.colour(2, 23), (Colour{115, 189, 255}));
    EXPECT_EQ(end.colour(2, 24), (Colour{126, 200, 255}));
}

// Rows 0 to 12 are one flat colour. From row 13 down, green and blue never rise, and no row may
// return to row 12's colour, ending at 0, 114, 234.
TEST(TitleLeftEnd, OuterColumnIsBrightThenDarkensToTheBottom) {
    DecodedGif end(picture(11));
    for (int y = 0; y <= 12; ++y)
        EXPECT_EQ(end.colour(0, y), (Colour{0, 132, 255})) << "row " << y;
    for (int y = 13; y <= 24; ++y) {
        Colour above = end.colour(0, y - 1), here = end.colour(0, y);
        EXPECT_TRUE(here.g <= above.g && here.b <= above.b && here != end.colour(0, 12))
            << "row " << y << " " << here;
    }
    EXPECT_EQ(end.colour(0, 24), (Colour{0, 114, 234}));
}

// Row 0 matches the outer column's colour, and row 1 is the brightest. Red never rises from row 2
// to row 11 (down to 128). Row 12 steps back up, and rows 13 to 24 stay within 6 of 100, 174, 255,
// near the middle of kTitleFill.
TEST(TitleLeftEnd, MiddleColumnCarriesTheHighlight) {
    DecodedGif end(picture(11));
    EXPECT_EQ(end.colour(1, 0), (Colour{0, 132, 255}));
    EXPECT_EQ(end.colour(1, 1), (Colour{158, 232, 255}));
    EXPECT_EQ(end.colour(1, 11), (Colour{128, 220, 255}));
    for (int y = 2; y <= 11; ++y)
        EXPECT_LE(end.colour(1, y).r, end.colour(1, y - 1).r) << "fades, row " << y;
    EXPECT_EQ(end.colour(1, 12), (Colour{132, 226, 255}));
    for (int y = 13; y <= 24; ++y)
        EXPECT_TRUE(near(end.colour(1, y), {100, 174, 255}, 6)) << "row " << y;
}

// Each caption button: its normal and lit face, and its place in the panel.
struct Button {
    // Names the test instance.
    const char *name;
    // Picture numbers of the button's normal and lit faces.
    int normal, lit;
    // The x at which the button's face starts in panel picture 12.
    int left;
};

std::ostream &operator<<(std::ostream &out, const Button &b) {
    return out << b.name;
}

class ButtonFaces : public testing::TestWithParam<Button> {};

// Every face is 17 by 13 and must equal the panel starting at (left, 6); for close, that is panel
// x 120 to 136 and y 6 to 18.
TEST_P(ButtonFaces, NormalFaceIsThePanelUnderTheButton) {
    const Button b = GetParam();
    DecodedGif panel(picture(12)), face(picture(b.normal));
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
            EXPECT_EQ(face.colour(x, y), panel.colour(b.left + x, 6 + y)) << x << ", " << y;
}

// The sum of the three channels, from 0 for black to 765 for white.
int brightness(Colour c) {
    return c.r + c.g + c.b;
}

TEST_P(ButtonFaces, LitFaceIsBrighterAndKeepsTheWhiteGlyph) {
    const Button b = GetParam();
    DecodedGif normal(picture(b.normal)), lit(picture(b.lit));
    const Colour white{255, 255, 255};
    int glyph = 0, normalSum = 0, litSum = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x) {
            Colour n = normal.colour(x, y), l = lit.colour(x, y);
            normalSum += brightness(n);
            litSum += brightness(l);
            // White pixels of the normal face are the glyph and must stay white when lit; every
            // other pixel must be at least as bright lit.
            if (n == white) {
                ++glyph;
                EXPECT_EQ(l, white) << x << ", " << y;
            } else {
                EXPECT_GE(brightness(l), brightness(n)) << x << ", " << y;
            }
        }
    // Requires at least seven white pixels, so a face with its glyph missing fails.
    EXPECT_GE(glyph, 7) << "the glyph is drawn";
    // 17 * 13 * 30 = 6630, so the lit face must gain more than 30 per pixel on average, summed
    // over its three channels.
    EXPECT_GT(litSum, normalSum + 17 * 13 * 30) << "visibly brighter";
}

INSTANTIATE_TEST_SUITE_P(Skin, ButtonFaces,
                         testing::Values(Button{"minimise", 2, 3, 80},
                                         Button{"maximise", 4, 5, 100}, Button{"close", 6, 7, 120}),
                         [](const auto &info) { return std::string(info.param.name); });

// Picture 1, three pixels wide: rows 0 to 31 stay near a dark blue, and rows 289 to 1199 are one
// exact light colour. ASSERT stops at the first wrong pixel instead of reporting up to 2733 of
// them.
TEST(BackgroundStrip, DarkTopBandThenDitheredBlendThenFlat) {
    DecodedGif strip(picture(1));
    for (int y = 0; y <= 31; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(near(strip.colour(x, y), {18, 98, 138}, 8)) << x << ", " << y;
    for (int y = 289; y < 1200; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(strip.colour(x, y), (Colour{202, 233, 248})) << x << ", " << y;

    // Averaged over a few rows, the dithered blend passes through its two stops.
    auto average = [&](int centre) {
        // Averages 5 rows by 3 columns, that is 15 pixels, with integer division per channel.
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = centre - 2; y <= centre + 2; ++y)
            for (int x = 0; x < 3; ++x, ++n) {
                Colour c = strip.colour(x, y);
                r += c.r, g += c.g, b += c.b;
            }
        return Colour{r / n, g / n, b / n};
    };
    // Rows 140 and 240 lie inside the blend (rows 32 to 288). Each average must pass within 8 of
    // its stop colour, although single pixels differ because of dithering.
    EXPECT_TRUE(near(average(140), {27, 147, 207}, 8)) << average(140);
    EXPECT_TRUE(near(average(240), {116, 197, 237}, 8)) << average(240);

    int ditheredRows = 0;
    // A row counts as dithered when its three pixels are not all equal; more than 100 of the 257
    // blend rows must be.
    for (int y = 32; y <= 288; ++y)
        ditheredRows +=
            !(strip.colour(0, y) == strip.colour(1, y) && strip.colour(1, y) == strip.colour(2, y));
    EXPECT_GT(ditheredRows, 100);
}

} // namespace
