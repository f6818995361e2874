// The shared GIF decoder: interlaced rows land in picture order, and a stream
// that asks for more frames or pixels than the limits allow is refused before
// its pixels are allocated.

#include "gif_frames.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kcore::decodeGif;
using kcore::GifLimits;

struct Frame {
    int width, height;
    bool interlaced = false;
};

// A GIF stream written with giflib's encoder: a screen of the given size, a
// 16-colour grey table (index i is grey 16 i), and the frames at the top left,
// pixel (x, y) of each frame holding index y % 16.
std::vector<uint8_t> craftGif(int screenWidth, int screenHeight, const std::vector<Frame> &frames) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(
        &bytes,
        [](GifFileType *g, const GifByteType *data, int length) {
            auto *out = static_cast<std::vector<uint8_t> *>(g->UserData);
            out->insert(out->end(), data, data + length);
            return length;
        },
        &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    GifColorType greys[16];
    for (int i = 0; i < 16; ++i)
        greys[i] = {GifByteType(16 * i), GifByteType(16 * i), GifByteType(16 * i)};
    ColorMapObject *map = GifMakeMapObject(16, greys);
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 4, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    for (const Frame &f : frames) {
        ok = ok && EGifPutImageDesc(gif, 0, 0, f.width, f.height, f.interlaced, nullptr) == GIF_OK;
        // An interlaced frame's rows are written in its four passes' order.
        std::vector<int> rows;
        const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
            for (int y = f.interlaced ? first[pass] : 0; y < f.height;
                 y += f.interlaced ? step[pass] : 1)
                rows.push_back(y);
        for (int y : rows) {
            std::vector<GifPixelType> line(size_t(f.width), GifPixelType(y % 16));
            ok = ok && EGifPutLine(gif, line.data(), f.width) == GIF_OK;
        }
    }
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw std::runtime_error("the test's GIF could not be written");
    return bytes;
}

std::vector<Frame> tinyFrames(int count) {
    return std::vector<Frame>(size_t(count), Frame{1, 1});
}

TEST(GifFrames, InterlacedRowsLandInPictureOrder) {
    const auto picture = decodeGif(craftGif(1, 11, {{1, 11, true}}));
    ASSERT_EQ(picture.frames.size(), 1u) << picture.error;
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ(picture.frames[0].argb[size_t(y)], 0xFF000000u | 0x010101u * uint32_t(16 * y))
            << "row " << y;
}

struct BoundCase {
    std::string name;
    int screenWidth, screenHeight;
    std::vector<Frame> frames;
    GifLimits limits;
    bool decodes;
};

void PrintTo(const BoundCase &c, std::ostream *out) {
    *out << c.name;
}

class GifBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(GifBounds, RefusesWhatExceedsTheLimits) {
    const BoundCase &c = GetParam();
    const auto picture = decodeGif(craftGif(c.screenWidth, c.screenHeight, c.frames), c.limits);
    if (c.decodes) {
        EXPECT_EQ(picture.frames.size(), c.frames.size()) << picture.error;
        EXPECT_EQ(picture.error, "");
    } else {
        EXPECT_TRUE(picture.frames.empty());
        EXPECT_NE(picture.error, "");
    }
}

// The defaults: 512 frames, 4096 pixels a side, 64 Mi pixels of frames x screen.
INSTANTIATE_TEST_SUITE_P(
    Limits, GifBounds,
    testing::Values(
        BoundCase{"FrameCountAtTheLimit", 1, 1, tinyFrames(512), {}, true},
        BoundCase{"OneFrameTooMany", 1, 1, tinyFrames(513), {}, false},
        BoundCase{"FrameWiderThanScreenWithinLimit", 1, 1, {{4096, 1}}, {}, true},
        BoundCase{"FrameTooWide", 1, 1, {{4097, 1}}, {}, false},
        BoundCase{"FrameTooTall", 1, 1, {{1, 4097}}, {}, false},
        BoundCase{"ScreenTooWide", 4097, 1, {{1, 1}}, {}, false},
        // Ten frames of a 10 by 10 screen are 1000 pixels.
        BoundCase{"TotalPixelsAtTheLimit", 10, 10, tinyFrames(10), {512, 4096, 1000}, true},
        BoundCase{"TotalPixelsOverTheLimit", 10, 10, tinyFrames(11), {512, 4096, 1000}, false}),
    [](const testing::TestParamInfo<BoundCase> &info) { return info.param.name; });

} // namespace
