#include "fake_kernel.h"
#include "handlers.h"
#include "units.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <map>

namespace {

namespace u = rozorav::unit;

struct Expected {
    uint32_t unit;
    int32_t property;
    int64_t value;
};

struct LayoutCase {
    const char *name;
    int32_t width;
    int32_t height;
    std::vector<Expected> expected;
};

// Every value the layout writes, at the window sizes that matter.
std::vector<Expected> full(int64_t W, int64_t H, int64_t passwordLeft) {
    return {
        {u::picture1, KC_PROP_LEFT, W - 143}, {u::picture2, KC_PROP_WIDTH, W},
        {u::picture4, KC_PROP_HEIGHT, H},     {u::picture5, KC_PROP_HEIGHT, H},
        {u::picture5, KC_PROP_LEFT, W - 3},   {u::picture6, KC_PROP_TOP, H - 3},
        {u::picture7, KC_PROP_TOP, H - 3},    {u::picture7, KC_PROP_LEFT, W - 3},
        {u::picture8, KC_PROP_TOP, H - 3},    {u::picture8, KC_PROP_WIDTH, W},
        {u::picture9, KC_PROP_WIDTH, W - 8},  {u::picture9, KC_PROP_HEIGHT, H - 93},
        {u::edit1, KC_PROP_TOP, H - 63},      {u::edit1, KC_PROP_WIDTH, W - 8},
        {u::edit3, KC_PROP_TOP, H - 33},      {u::label1, KC_PROP_TOP, H - 35},
        {u::label2, KC_PROP_TOP, H - 35},     {u::label1, KC_PROP_LEFT, 25},
        {u::label2, KC_PROP_LEFT, W - 105},   {u::edit3, KC_PROP_LEFT, passwordLeft},
    };
}

class Layout : public ::testing::TestWithParam<LayoutCase> {
  protected:
    fake::Kernel kernel;
    void SetUp() override {
        kernel.setInteger(u::window, KC_PROP_WIDTH, GetParam().width);
        kernel.setInteger(u::window, KC_PROP_HEIGHT, GetParam().height);
        kernel.setInteger(u::picture1, KC_PROP_WIDTH, 143);
    }
};

TEST_P(Layout, PlacesEveryControl) {
    rozorav::layoutMainWindow();
    for (const Expected &e : GetParam().expected)
        EXPECT_EQ(kernel.integer(e.unit, e.property), e.value)
            << std::hex << e.unit << std::dec << " property " << e.property;
}

TEST_P(Layout, RunTwiceGivesTheSameGeometry) {
    rozorav::layoutMainWindow();
    auto first = kernel.integers;
    rozorav::layoutMainWindow();
    EXPECT_EQ(kernel.integers, first);
}

TEST_P(Layout, TruncatesTowardZeroWhateverTheRoundingMode) {
    std::fesetround(FE_DOWNWARD);
    rozorav::layoutMainWindow();
    std::fesetround(FE_TONEAREST);
    const Expected &password = GetParam().expected.back();
    EXPECT_EQ(kernel.integer(password.unit, password.property), password.value);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Layout,
    ::testing::Values(
        LayoutCase{"design", 440, 303, full(440, 303, 130)},
        LayoutCase{"oneWider", 441, 303, full(441, 303, 220)},
        LayoutCase{"large", 600, 400, full(600, 400, 300)},
        // The password box (250..426) reaches under 标签2 (395..475).
        LayoutCase{"overlap", 500, 303, full(500, 303, 250)},
        // Smaller than the offsets: zero and negative values go out as they are.
        LayoutCase{"tiny", 5, 3, full(5, 3, 2)},
        LayoutCase{"empty", 0, 0, full(0, 0, 0)},
        LayoutCase{"negative", -5, -1, full(-5, -1, -2)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LayoutSpots, DesignSizeMatchesTheDesignedRow) {
    fake::Kernel kernel;
    kernel.setInteger(u::window, KC_PROP_WIDTH, 440);
    kernel.setInteger(u::window, KC_PROP_HEIGHT, 303);
    kernel.setInteger(u::picture1, KC_PROP_WIDTH, 143);
    rozorav::onSizeChanged(0, 0, 0);
    // 25 pixels from each side: 标签1 25..105, password 130..306, 标签2 335..415.
    EXPECT_EQ(kernel.integer(u::label1, KC_PROP_LEFT), 25);
    EXPECT_EQ(kernel.integer(u::edit3, KC_PROP_LEFT), 130);
    EXPECT_EQ(kernel.integer(u::label2, KC_PROP_LEFT) + 80, 415);
    EXPECT_EQ(kernel.integer(u::picture1, KC_PROP_LEFT), 297);
}

} // namespace
