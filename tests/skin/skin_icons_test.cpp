// The program's icons: three sizes, sixteen colours, a shield on a transparent ground.

#include "decoded_gif.h"
#include "skin_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using rozorav::skin::icon;

namespace {

// The parameter is the icon's side in pixels; the suite runs for 16, 32 and 48.
class Icons : public testing::TestWithParam<int> {};

TEST_P(Icons, SquareOfItsSizeWithSixteenColours) {
    const int size = GetParam();
    auto bytes = icon(size);
    ASSERT_FALSE(bytes.empty());
    // The GIF89a header is required for the graphic control extension that carries the
    // transparency checked in the next test.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    DecodedGif gif(bytes);
    EXPECT_EQ(gif.file().SWidth, size);
    EXPECT_EQ(gif.file().SHeight, size);
    ASSERT_NE(gif.file().SColorMap, nullptr);
    EXPECT_EQ(gif.file().SColorMap->ColorCount, 16);
    ASSERT_EQ(gif.file().ImageCount, 1);
    EXPECT_EQ(gif.frame(0).ImageDesc.Width, size);
    EXPECT_EQ(gif.frame(0).ImageDesc.Height, size);
    // A null local colour map means the frame draws from the global 16-colour table checked above.
    EXPECT_EQ(gif.frame(0).ImageDesc.ColorMap, nullptr);
}

TEST_P(Icons, ShieldFillsTheMiddleAndLeavesTheCornersTransparent) {
    const int size = GetParam();
    DecodedGif gif(icon(size));
    // control() throws if the frame has no graphic control extension, and NO_TRANSPARENT_COLOR
    // means the extension names no transparent index.
    const int transparent = gif.control(0).TransparentColor;
    ASSERT_NE(transparent, NO_TRANSPARENT_COLOR);
    // Indexing by y * size + x is valid because the first test checks that the frame is exactly
    // size pixels wide.
    auto at = [&](int x, int y) { return int(gif.frame(0).RasterBits[y * size + x]); };
    EXPECT_EQ(at(0, size - 1), transparent);
    EXPECT_EQ(at(size - 1, size - 1), transparent);
    EXPECT_NE(at(size / 2, size / 2), transparent);
    int opaque = 0;
    for (int i = 0; i < size * size; ++i)
        opaque += gif.frame(0).RasterBits[i] != transparent;
    // More than half the pixels must be opaque; for example, a 16-pixel icon needs more than 128
    // of its 256 pixels.
    EXPECT_GT(opaque, size * size / 2);
}

TEST_P(Icons, GeneratedFileHoldsTheEmbeddedBytes) {
    const int size = GetParam();
    // Compares the icon file found in the directory named by SKIN_GIF_DIR with the embedded bytes,
    // so the two copies cannot drift apart.
    std::ifstream in(std::string(SKIN_GIF_DIR) + "/icon" + std::to_string(size) + ".gif",
                     std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    auto bytes = icon(size);
    EXPECT_EQ(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Skin, Icons, testing::Values(16, 32, 48));

// Only sizes 16, 32 and 48 exist; any other size, including 0 and sizes in between, gives an empty
// result.
TEST(IconLookup, OtherSizesGiveNothing) {
    EXPECT_TRUE(icon(0).empty());
    EXPECT_TRUE(icon(24).empty());
    EXPECT_TRUE(icon(64).empty());
}

} // namespace
