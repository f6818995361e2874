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

TEST(ViewerZoom, CentresWhatFitsAndDragsWhatDoesNot) {
    const Extent picture{1200, 300}, view{960, 720};
    Zoom zoom;
    zoom.actualSize(); // 1200 x 300: wider than the view, not taller
    const struct {
        double dx, dy; // dragged
        double left, top;
    } steps[] = {
        {0, 0, -120, 210},     // centred
        {50, 90, -70, 210},    // the height fits: it stays centred
        {500, 0, 0, 210},      // no further than the left edge
        {-2000, 0, -240, 210}, // nor the right one
        {100, 0, -140, 210},
    };
    for (const auto &s : steps) {
        zoom.drag(s.dx, s.dy, picture, view);
        const auto place = zoom.place(picture, view);
        EXPECT_DOUBLE_EQ(place.left, s.left) << "after " << s.dx << ", " << s.dy;
        EXPECT_DOUBLE_EQ(place.top, s.top) << "after " << s.dx << ", " << s.dy;
        EXPECT_DOUBLE_EQ(place.width, 1200);
    }
    zoom.zoomIn(picture, view); // 1500 wide: the spot under the middle stays there
    EXPECT_DOUBLE_EQ(zoom.place(picture, view).left, (960 - 1500) / 2.0 - 25);
    zoom.fit();
    EXPECT_DOUBLE_EQ(zoom.place(picture, view).left, 0);
    EXPECT_DOUBLE_EQ(zoom.place(picture, view).top, (720 - 240) / 2.0);
}

} // namespace
