/*
 * Tests the caption-button and hover handlers against fake::Kernel, which stores integer
 * properties per unit and records calls, random bounds and seeding. Each CaptionButtons test
 * starts from a normal 440×303 window, calls a handler with zeroed arguments and reads the outcome
 * back from the kernel's property table. The expectations show onToggleMaximise choosing by the
 * current width: at 440 it maximises whatever the height, and at any other width it restores the
 * normal state at 440×303.
 */
#include "fake_kernel.h"
#include "handlers.h"
#include "units.h"
#include "window_table.h"

#include <gtest/gtest.h>

namespace {

namespace u = rozorav::unit;
using rozorav::rgb;

class CaptionButtons : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    // Every CaptionButtons test starts at the design size in the normal state.
    void SetUp() override {
        kernel.setInteger(u::window, KC_PROP_WIDTH, 440);
        kernel.setInteger(u::window, KC_PROP_HEIGHT, 303);
        kernel.setInteger(u::window, KC_PROP_WINDOW_STATE, KC_STATE_NORMAL);
    }
    int64_t state() const { return kernel.integer(u::window, KC_PROP_WINDOW_STATE); }
    int64_t width() const { return kernel.integer(u::window, KC_PROP_WIDTH); }
    int64_t height() const { return kernel.integer(u::window, KC_PROP_HEIGHT); }
};

TEST_F(CaptionButtons, MinimiseWritesOnlyTheState) {
    // Copies the whole property table, so the comparison catches any write other than the state.
    auto before = kernel.integers;
    rozorav::onMinimise(0, 0, 0);
    before[{u::window, KC_PROP_WINDOW_STATE}] = KC_STATE_MINIMISED;
    EXPECT_EQ(kernel.integers, before);
}

TEST_F(CaptionButtons, AtTheDesignWidthMaximisesThenRestores) {
    rozorav::onToggleMaximise(0, 0, 0);
    EXPECT_EQ(state(), KC_STATE_MAXIMISED);
    // The fake kernel does not resize on maximise, so the test writes a maximised size itself; the
    // next toggle then sees a width other than 440.
    kernel.setInteger(u::window, KC_PROP_WIDTH, 1024); // what maximising did
    kernel.setInteger(u::window, KC_PROP_HEIGHT, 768);
    rozorav::onToggleMaximise(0, 0, 0);
    EXPECT_EQ(state(), KC_STATE_NORMAL);
    EXPECT_EQ(width(), 440);
    EXPECT_EQ(height(), 303);
}

TEST_F(CaptionButtons, AfterARandomSizeTheFirstClickRestores) {
    // Answers are handed out in draw order: first the width (517), then the height (260).
    kernel.randomAnswers = {517, 260};
    rozorav::onRandomSize(0, 0, 0);
    ASSERT_EQ(width(), 517);
    rozorav::onToggleMaximise(0, 0, 0);
    EXPECT_EQ(state(), KC_STATE_NORMAL);
    EXPECT_EQ(width(), 440);
    EXPECT_EQ(height(), 303);
    rozorav::onToggleMaximise(0, 0, 0);
    EXPECT_EQ(state(), KC_STATE_MAXIMISED);
}

TEST_F(CaptionButtons, ADrawnWidthOf440MaximisesAtOnceWhateverTheHeight) {
    kernel.randomAnswers = {440, 222};
    rozorav::onRandomSize(0, 0, 0);
    rozorav::onToggleMaximise(0, 0, 0);
    EXPECT_EQ(state(), KC_STATE_MAXIMISED);
    EXPECT_EQ(height(), 222);
}

TEST_F(CaptionButtons, RandomSizeSeedsWithoutAValueAndDrawsWithinItsBounds) {
    rozorav::onRandomSize(0, 0, 0);
    EXPECT_TRUE(kernel.seededWithoutValue);
    // One draw for the width between 400 and 600, then one for the height between 200 and 400.
    EXPECT_EQ(kernel.randomBounds, (std::vector<std::pair<int64_t, int64_t>>{{400, 600}, {200, 400}}));
    EXPECT_EQ(state(), KC_STATE_NORMAL);
}

TEST_F(CaptionButtons, CloseAsksTheKernelToCloseTheWindow) {
    rozorav::onClose(0, 0, 0);
    // Closing is a single kernel call and nothing else.
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"close_window"});
}

TEST(HoverFeedback, BothLabelsCanBeLitAndRestTogether) {
    fake::Kernel kernel;
    // Lighting one label leaves the other lit, and onRestLabels returns both to the rest colour.
    const int64_t lit = rgb(236, 236, 236), rest = rgb(187, 232, 234);
    rozorav::onHighlightLabel1(0, 0, 0);
    rozorav::onHighlightLabel2(0, 0, 0);
    EXPECT_EQ(kernel.integer(u::label1, KC_PROP_BACK_COLOUR), lit);
    EXPECT_EQ(kernel.integer(u::label2, KC_PROP_BACK_COLOUR), lit);
    rozorav::onRestLabels(0, 0, 0);
    EXPECT_EQ(kernel.integer(u::label1, KC_PROP_BACK_COLOUR), rest);
    EXPECT_EQ(kernel.integer(u::label2, KC_PROP_BACK_COLOUR), rest);
}

} // namespace
