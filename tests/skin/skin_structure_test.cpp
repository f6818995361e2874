// The GIF structure of the sixteen skin pictures: sizes, colour tables, frames and their
// graphic control blocks, the banner's frame areas and its loop extension.

#include "decoded_gif.h"
#include "skin_pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using rozorav::skin::picture;

namespace {

// One expected shape per skin picture: the number passed to picture(), the logical screen's width
// and height, the entry count of the global colour table, and the frame count.
struct PictureShape {
    int number;
    int width, height;
    int colours;
    int frames;
};

// Lets gtest name a failing parameter by its picture number instead of printing the struct's raw
// bytes.
std::ostream &operator<<(std::ostream &out, const PictureShape &p) {
    return out << "picture " << p.number;
}

// Rows run from picture 1 to 16 in order. The StillPicture instantiation below drops the last row,
// so the banner (16 frames) must stay last.
constexpr PictureShape kShapes[] = {
    {1, 3, 1200, 256, 1}, {2, 17, 13, 32, 1}, {3, 17, 13, 128, 1}, {4, 17, 13, 64, 1},
    {5, 17, 13, 128, 1},  {6, 17, 13, 64, 1}, {7, 17, 13, 128, 1}, {8, 3, 3, 4, 1},
    {9, 3, 3, 4, 1},      {10, 3, 1, 4, 1},   {11, 3, 25, 64, 1},  {12, 143, 25, 256, 1},
    {13, 2, 25, 32, 1},   {14, 1, 3, 4, 1},   {15, 3, 2, 4, 1},    {16, 130, 108, 256, 16},
};

// Counts the frame's extension blocks whose Function equals `function`. A frame with no extension
// blocks gives 0, since the loop never runs.
int countBlocks(const SavedImage &frame, int function) {
    int n = 0;
    for (int i = 0; i < frame.ExtensionBlockCount; ++i)
        n += frame.ExtensionBlocks[i].Function == function;
    return n;
}

// Runs over every row of kShapes.
class PictureStructure : public testing::TestWithParam<PictureShape> {};

TEST_P(PictureStructure, IsGif89aWithOneGlobalTableOfTheListedSize) {
    const PictureShape p = GetParam();
    auto bytes = picture(p.number);
    // 13 bytes are the 6-byte signature plus the 7-byte logical screen descriptor. The assert
    // keeps the signature read below from running past a short or empty buffer.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    DecodedGif gif(bytes);
    EXPECT_EQ(gif.file().SWidth, p.width);
    EXPECT_EQ(gif.file().SHeight, p.height);
    // ASSERT rather than EXPECT, so ColorCount is never read through a null map.
    ASSERT_NE(gif.file().SColorMap, nullptr);
    EXPECT_EQ(gif.file().SColorMap->ColorCount, p.colours);
    // Zero means the file gives no pixel aspect ratio.
    EXPECT_EQ(gif.file().AspectByte, 0);
    EXPECT_EQ(gif.file().ImageCount, p.frames);
}

TEST_P(PictureStructure, EveryFrameHasOneControlBlockNoLocalTableNoInterlace) {
    const PictureShape p = GetParam();
    DecodedGif gif(picture(p.number));
    for (int i = 0; i < gif.file().ImageCount; ++i) {
        // Failures inside the loop carry the 1-based frame number.
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const SavedImage &frame = gif.frame(i);
        EXPECT_EQ(frame.ImageDesc.ColorMap, nullptr);
        EXPECT_FALSE(frame.ImageDesc.Interlace);
        // Exactly one graphic control block per frame; gif.control(i) in the tests below reads
        // that block.
        EXPECT_EQ(countBlocks(frame, GRAPHICS_EXT_FUNC_CODE), 1);
    }
}

// A separate suite with the same parameter type, so it can be instantiated over only the still
// pictures.
class StillPicture : public PictureStructure {};

TEST_P(StillPicture, IsOneOpaqueFrameAtTheOriginWithoutDelay) {
    const PictureShape p = GetParam();
    DecodedGif gif(picture(p.number));
    const GifImageDesc &desc = gif.frame(0).ImageDesc;
    EXPECT_EQ(desc.Left, 0);
    EXPECT_EQ(desc.Top, 0);
    EXPECT_EQ(desc.Width, p.width);
    EXPECT_EQ(desc.Height, p.height);
    GraphicsControlBlock control = gif.control(0);
    EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);
    EXPECT_EQ(control.DelayTime, 0);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    // No application extension, so no loop block, on a still picture.
    EXPECT_EQ(countBlocks(gif.frame(0), APPLICATION_EXT_FUNC_CODE), 0);
    EXPECT_EQ(gif.file().ExtensionBlockCount, 0);
}

// The file name is zero-padded to two digits: picture 7 is read from "/picture07.gif", picture 16
// from "/picture16.gif".
TEST_P(PictureStructure, GeneratedFileHoldsTheEmbeddedBytes) {
    const PictureShape p = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "/picture%02d.gif", p.number);
    std::ifstream in(std::string(SKIN_GIF_DIR) + name, std::ios::binary);
    // Stops here if the file cannot be opened, naming the file.
    ASSERT_TRUE(in) << name;
    // Binary mode and istreambuf_iterator take every byte as stored, with no newline translation
    // or whitespace skipping.
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    auto bytes = picture(p.number);
    EXPECT_EQ(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

INSTANTIATE_TEST_SUITE_P(Skin, PictureStructure, testing::ValuesIn(kShapes));
// All but the last, the banner.
INSTANTIATE_TEST_SUITE_P(Skin, StillPicture,
                         testing::ValuesIn(std::begin(kShapes), std::end(kShapes) - 1));

// Each number outside 1..16 must yield an empty byte sequence, not a neighbouring picture.
TEST(PictureLookup, NumbersOutsideOneToSixteenGiveNothing) {
    EXPECT_TRUE(picture(0).empty());
    EXPECT_TRUE(picture(17).empty());
    EXPECT_TRUE(picture(-1).empty());
}

// The banner's frames: area, delay; every frame leaves itself in place and keeps index 255
// transparent.
constexpr int kSweepWidths[] = {22, 18, 18, 22, 22, 22, 18, 18, 22, 22, 10};

using Area = std::array<int, 4>; // left, top, width, height

// Packs the frame's rectangle into one value, so a single EXPECT_EQ compares all four numbers and
// prints them together.
Area areaOf(const GifImageDesc &desc) {
    return {desc.Left, desc.Top, desc.Width, desc.Height};
}

// The parameter is the 0-based frame index of the banner.
class BannerFrames : public testing::TestWithParam<int> {};

TEST_P(BannerFrames, FrameHasItsAreaDelayDisposalAndTransparency) {
    const int i = GetParam();
    DecodedGif gif(picture(16));
    const GifImageDesc &desc = gif.frame(i).ImageDesc;
    GraphicsControlBlock control = gif.control(i);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(control.TransparentColor, 255);
    // DelayTime is in hundredths of a second. Frames 0 to 12 wait 10, and frames 13 to 15 wait 0.
    EXPECT_EQ(control.DelayTime, i < 13 ? 10 : 0);
    if (i == 0) {
        EXPECT_EQ(areaOf(desc), (Area{0, 0, 130, 108}));
    } else if (i == 1) {
        EXPECT_EQ(areaOf(desc), (Area{3, 8, 125, 94}));
    } else if (i >= 13) {
        EXPECT_EQ(areaOf(desc), (Area{4, 47, 122, 10}));
    } else {
        // The sweep: areas 10 high on the letter band, stepping right from 4 to 116.
        EXPECT_EQ(desc.Top, 47);
        EXPECT_EQ(desc.Height, 10);
        // kSweepWidths has eleven entries, one for each of frames 2..12. Frame 2 takes entry 0
        // (22), and frame 12 takes entry 10 (10).
        EXPECT_EQ(desc.Width, kSweepWidths[i - 2]);
        EXPECT_GE(desc.Left, 4);
        // The right edge may reach 126 but not pass it. Frame 12 at left 116 with width 10 ends
        // exactly at 126.
        EXPECT_LE(desc.Left + desc.Width, 4 + 122);
        if (i == 2) {
            EXPECT_EQ(desc.Left, 4);
        } else {
            // Each sweep frame must start strictly to the right of the previous one.
            EXPECT_GT(desc.Left, gif.frame(i - 1).ImageDesc.Left);
        }
        if (i == 12) {
            EXPECT_EQ(desc.Left, 116);
        }
    }
}

// Range(0, 16) yields 0..15, one test per banner frame.
INSTANTIATE_TEST_SUITE_P(Skin, BannerFrames, testing::Range(0, 16));

TEST(Banner, LoopsForEverThroughNetscapeExtensionBeforeTheFirstFrame) {
    DecodedGif gif(picture(16));
    const SavedImage &first = gif.frame(0);
    // -1 marks no application block found; if several appear, the loop keeps the last.
    int app = -1;
    for (int i = 0; i < first.ExtensionBlockCount; ++i)
        if (first.ExtensionBlocks[i].Function == APPLICATION_EXT_FUNC_CODE)
            app = i;
    ASSERT_GE(app, 0);
    const ExtensionBlock &name = first.ExtensionBlocks[app];
    // The application block's own bytes hold the 11-byte identifier and authentication code.
    EXPECT_EQ(std::string(name.Bytes, name.Bytes + name.ByteCount), "NETSCAPE2.0");
    ASSERT_LT(app + 1, first.ExtensionBlockCount);
    const ExtensionBlock &loop = first.ExtensionBlocks[app + 1];
    // The data sub-block that follows holds 1 and then the loop count as a little-endian 16-bit
    // value. A count of 0 means repeat forever.
    EXPECT_EQ(loop.Function, CONTINUE_EXT_FUNC_CODE);
    EXPECT_EQ(std::vector<int>(loop.Bytes, loop.Bytes + loop.ByteCount),
              (std::vector<int>{1, 0, 0}));
    // Only the first frame may carry the loop extension.
    for (int i = 1; i < gif.file().ImageCount; ++i)
        EXPECT_EQ(countBlocks(gif.frame(i), APPLICATION_EXT_FUNC_CODE), 0);
}

TEST(Banner, BackgroundIsTheTransparentIndexAndTheFirstFrameHasNoTransparentPixel) {
    DecodedGif gif(picture(16));
    // The background index is the same 255 that every frame uses as its transparent index.
    EXPECT_EQ(gif.file().SBackGroundColor, 255);
    const SavedImage &first = gif.frame(0);
    int transparent = 0;
    // 130 × 108 covers all of frame 0, which the banner frame test fixes at the full screen.
    for (int i = 0; i < 130 * 108; ++i)
        transparent += first.RasterBits[i] == 255;
    EXPECT_EQ(transparent, 0);
}

TEST(Banner, EveryLaterFrameDrawsSomething) {
    DecodedGif gif(picture(16));
    for (int i = 1; i < gif.file().ImageCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const SavedImage &f = gif.frame(i);
        int n = f.ImageDesc.Width * f.ImageDesc.Height, transparent = 0;
        for (int p = 0; p < n; ++p)
            transparent += f.RasterBits[p] == 255;
        // Fewer transparent pixels than the frame's area means at least one pixel is drawn.
        EXPECT_LT(transparent, n);
    }
}

} // namespace
