#include "fake_kernel.h"
#include "handlers.h"
#include "units.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <iterator>
#include <map>

namespace {

namespace u = rozorav::unit;

// The window sizes that matter, one column each in the table below.
struct LayoutCase {
    const char *name;
    int32_t width;
    int32_t height;
    size_t column;
};

constexpr size_t kSizes = 7;

struct Placement {
    uint32_t unit;
    int32_t property;
    std::array<int64_t, kSizes> value; // at each size, in the order of the cases
};

// Every value the layout writes. Columns: 440x303 (the design size), 441x303,
// 600x400, 500x303, 5x3, 0x0, -5x-1. The last row is the password box's left:
// 130 at the design width, else (W - 176) / 2 truncated toward zero, which
// centres the 176-wide box between 标签1's right edge (105) and 标签2 (W - 105).
// clang-format off
const Placement kPlacements[] = {
    //                             440   441   600   500     5     0    -5
    {u::picture1, KC_PROP_LEFT,  { 297,  298,  457,  357, -138, -143, -148}},
    {u::picture2, KC_PROP_WIDTH, { 440,  441,  600,  500,    5,    0,   -5}},
    {u::picture4, KC_PROP_HEIGHT,{ 303,  303,  400,  303,    3,    0,   -1}},
    {u::picture5, KC_PROP_HEIGHT,{ 303,  303,  400,  303,    3,    0,   -1}},
    {u::picture5, KC_PROP_LEFT,  { 437,  438,  597,  497,    2,   -3,   -8}},
    {u::picture6, KC_PROP_TOP,   { 300,  300,  397,  300,    0,   -3,   -4}},
    {u::picture7, KC_PROP_TOP,   { 300,  300,  397,  300,    0,   -3,   -4}},
    {u::picture7, KC_PROP_LEFT,  { 437,  438,  597,  497,    2,   -3,   -8}},
    {u::picture8, KC_PROP_TOP,   { 300,  300,  397,  300,    0,   -3,   -4}},
    {u::picture8, KC_PROP_WIDTH, { 440,  441,  600,  500,    5,    0,   -5}},
    {u::picture9, KC_PROP_WIDTH, { 432,  433,  592,  492,   -3,   -8,  -13}},
    {u::picture9, KC_PROP_HEIGHT,{ 210,  210,  307,  210,  -90,  -93,  -94}},
    {u::edit1, KC_PROP_TOP,      { 240,  240,  337,  240,  -60,  -63,  -64}},
    {u::edit1, KC_PROP_WIDTH,    { 432,  433,  592,  492,   -3,   -8,  -13}},
    {u::edit3, KC_PROP_TOP,      { 270,  270,  367,  270,  -30,  -33,  -34}},
    {u::label1, KC_PROP_TOP,     { 268,  268,  365,  268,  -32,  -35,  -36}},
    {u::label2, KC_PROP_TOP,     { 268,  268,  365,  268,  -32,  -35,  -36}},
    {u::label1, KC_PROP_LEFT,    {  25,   25,   25,   25,   25,   25,   25}},
    {u::label2, KC_PROP_LEFT,    { 335,  336,  495,  395, -100, -105, -110}},
    {u::edit3, KC_PROP_LEFT,     { 130,  132,  212,  162,  -85,  -88,  -90}},
};
// clang-format on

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
    for (const Placement &p : kPlacements)
        EXPECT_EQ(kernel.integer(p.unit, p.property), p.value[GetParam().column])
            << std::hex << p.unit << std::dec << " property " << p.property;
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
    const Placement &password = std::end(kPlacements)[-1];
    EXPECT_EQ(kernel.integer(password.unit, password.property), password.value[GetParam().column]);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Layout,
    ::testing::Values(LayoutCase{"design", 440, 303, 0}, LayoutCase{"oneWider", 441, 303, 1},
                      LayoutCase{"large", 600, 400, 2}, LayoutCase{"overlap", 500, 303, 3},
                      // Smaller than the offsets: zero and negative values go out as they are.
                      LayoutCase{"tiny", 5, 3, 4}, LayoutCase{"empty", 0, 0, 5},
                      LayoutCase{"negative", -5, -1, 6}),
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

// The action row at the widths a user meets: 标签1, the password box and
// 标签2 side by side, none reaching over another.
struct RowCase {
    int32_t width;
    int32_t passwordLeft; // the box is 176 wide
    int32_t label2Left;   // the labels are 80 wide; 标签1 is at 25
};

class ActionRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ActionRow, HasNoOverlaps) {
    fake::Kernel kernel;
    kernel.setInteger(u::window, KC_PROP_WIDTH, GetParam().width);
    kernel.setInteger(u::window, KC_PROP_HEIGHT, 303);
    kernel.setInteger(u::picture1, KC_PROP_WIDTH, 143);
    rozorav::layoutMainWindow();
    const int64_t password = kernel.integer(u::edit3, KC_PROP_LEFT);
    const int64_t label2 = kernel.integer(u::label2, KC_PROP_LEFT);
    EXPECT_EQ(password, GetParam().passwordLeft);
    EXPECT_EQ(label2, GetParam().label2Left);
    EXPECT_LE(25 + 80, password);
    EXPECT_LE(password + 176, label2);
}

// 440: 25..105, 130..306, 335..415; 441: 25..105, 132..308, 336..416;
// 500: 25..105, 162..338, 395..475; 600: 25..105, 212..388, 495..575.
INSTANTIATE_TEST_SUITE_P(Widths, ActionRow,
                         ::testing::Values(RowCase{440, 130, 335}, RowCase{441, 132, 336},
                                           RowCase{500, 162, 395}, RowCase{600, 212, 495}),
                         [](const auto &info) { return std::to_string(info.param.width); });

} // namespace
