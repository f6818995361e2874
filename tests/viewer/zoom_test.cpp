// How large the viewer shows a picture: fitted, 1:1 and the steps between.
#include "viewer/core/zoom.h"

#include <gtest/gtest.h>

namespace {

using rozorav::viewer::Extent;
using rozorav::viewer::fittedScale;
using rozorav::viewer::Zoom;

TEST(ViewerZoom, FitsLargePicturesAndLeavesSmallOnes) {
    const struct {
        Extent picture, view;
        double scale;
    } cases[] = {
        {{800, 600}, {400, 600}, 0.5},  // width decides
        {{800, 600}, {800, 150}, 0.25}, // height decides
        {{100, 50}, {800, 600}, 1.0},   // never enlarged
        {{800, 600}, {800, 600}, 1.0},  // just fits
        {{0, 0}, {800, 600}, 1.0},      // nothing to fit
        {{800, 600}, {0, 0}, 1.0},      // nowhere to fit it
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(fittedScale(c.picture, c.view), c.scale)
            << c.picture.width << "x" << c.picture.height << " in " << c.view.width << "x"
            << c.view.height;
}

TEST(ViewerZoom, StepsFromTheScaleInUse) {
    const Extent picture{800, 600}, view{400, 300};
    Zoom zoom;
    EXPECT_TRUE(zoom.fitting());
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 0.5);
    zoom.zoomIn(picture, view);
    EXPECT_FALSE(zoom.fitting());
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 0.625);
    zoom.zoomOut(picture, view);
    zoom.zoomOut(picture, view);
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 0.4);
    zoom.actualSize();
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 1.0);
    zoom.fit();
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 0.5);
}

TEST(ViewerZoom, StaysWithinItsBounds) {
    const Extent picture{800, 600}, view{800, 600};
    Zoom zoom;
    for (int i = 0; i < 40; ++i)
        zoom.zoomIn(picture, view);
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 32.0);
    for (int i = 0; i < 80; ++i)
        zoom.zoomOut(picture, view);
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 1.0 / 32);
}

TEST(ViewerZoom, AHugePictureCanGoBackToItsFittedScale) {
    const Extent picture{64000, 100}, view{500, 100}; // fitted at 1/128
    Zoom zoom;
    zoom.zoomOut(picture, view);
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 1.0 / 128);
    zoom.zoomIn(picture, view);
    EXPECT_DOUBLE_EQ(zoom.scale(picture, view), 1.25 / 128);
}

} // namespace
