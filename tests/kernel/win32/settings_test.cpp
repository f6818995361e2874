/*
 * Tests the remembered window place and the remembered file-type index, each against a fresh
 * registry key that the PrivateSettings fixture creates before every test and deletes after it.
 * The place tests store a point with rememberPlace and read it back with rememberedPlace, which
 * returns nothing when the stored point would leave the title bar off every monitor. The
 * type-index tests store one index per offered-types string and read each back on its own.
 */
#include "kernel/win32/placement.h"
#include "kernel/win32/win_dialogs.h"
#include "tests/kernel/win32/private_settings.h"

#include <gtest/gtest.h>

namespace {

using kcore::rememberedPlace;
using kcore::rememberPlace;

// An empty subclass, so that each TEST_F below starts from a deleted key.
class SettingsTest : public PrivateSettings {};

// SetUp has just deleted the key, so no place can be stored yet.
TEST_F(SettingsTest, NoPlaceBeforeOneIsRemembered) {
    EXPECT_FALSE(rememberedPlace().has_value());
}

// The window may come back only where its title bar can still be grabbed: a
// point 30 right and 12 down of its corner must lie on a monitor.
struct PlaceCase {
    const char *name;
    POINT stored;
    bool kept;
};

// Each parameter case gets its own SetUp, so a place stored by one case is gone before the next
// case runs.
class RememberedPlaceTest : public PrivateSettings,
                            public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RememberedPlaceTest, ComesBackOnlyWhenItsTitleBarIsOnAMonitor) {
    const PlaceCase &c = GetParam();
    rememberPlace(c.stored);
    const auto place = rememberedPlace();
    // The assert stops the test before the optional is dereferenced when it is empty.
    ASSERT_EQ(place.has_value(), c.kept);
    if (c.kept) {
        EXPECT_EQ(place->x, c.stored.x);
        EXPECT_EQ(place->y, c.stored.y);
    }
}

// With the screen's left and top edges at 0, the grip point of {-25, 100} is {5, 112}, which is on
// the screen. {-40, 100} gives {-10, 112} and {100, -20} gives {130, -8}, both off it. The name
// field becomes each case's test name.
INSTANTIATE_TEST_SUITE_P(Places, RememberedPlaceTest,
                         ::testing::Values(PlaceCase{"OnTheScreen", {120, 80}, true},
                                           PlaceCase{"LeftEdgeOffGripOn", {-25, 100}, true},
                                           PlaceCase{"FarOffEveryMonitor", {-30000, -30000}, false},
                                           PlaceCase{"GripLeftOfTheScreen", {-40, 100}, false},
                                           PlaceCase{"GripAboveTheScreen", {100, -20}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// onAScreen returns its first point when that point is on a monitor, and the fallback point
// otherwise.
TEST(Placement, FallsBackWhenTheTitleBarIsOffEveryMonitor) {
    const POINT kept = kcore::onAScreen({10, 10}, {50, 50});
    EXPECT_EQ(kept.x, 10);
    EXPECT_EQ(kept.y, 10);
    const POINT fallback = kcore::onAScreen({-30000, 10}, {50, 50});
    EXPECT_EQ(fallback.x, 50);
    EXPECT_EQ(fallback.y, 50);
}

// The index is stored under the exact offered-types string, so storing 2 for the other string
// leaves 1 under the first.
TEST_F(SettingsTest, TypeIndexIsRememberedPerOfferedTypes) {
    const std::string pictures = "\xCD\xBC\xC6\xAC (*.gif);;\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*)";
    const std::string other = "A (*.a);;B (*.b);;C (*.c)";
    EXPECT_EQ(kcore::rememberedTypeIndex(pictures), -1) << "never chosen";
    kcore::storeTypeIndex(pictures, 1);
    kcore::storeTypeIndex(other, 2);
    EXPECT_EQ(kcore::rememberedTypeIndex(pictures), 1);
    EXPECT_EQ(kcore::rememberedTypeIndex(other), 2);
    EXPECT_EQ(kcore::rememberedTypeIndex(""), 0);
}

} // namespace
