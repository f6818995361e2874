// Window scenarios written once and run against each kernel through its
// driver (window_driver.h): a difference between the kernels fails here.
#include "gbk.h"
#include "kc_values.h"
#include "kernel/core/toolkit.h"
#include "kernel_calls.h"
#include "tests/kernel/window_driver.h"
#include "units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace u = rozorav::unit;
using window_test::WindowDriver;

// Each test gets a fresh window from the kernel's driver and ends it in TearDown. The property
// helpers call kcore::toolkit(), the same calls the core makes, so they read alike on both
// kernels.
class Scenario : public ::testing::Test {
  protected:
    void SetUp() override {
        window = window_test::startWindow();
        // When startWindow cannot start the window it returns null, and this ASSERT stops the test
        // there.
        ASSERT_NE(window, nullptr);
    }
    // Resetting runs the driver's destructor, so the window ends before the next test starts its
    // own.
    void TearDown() override { window.reset(); }

    static int64_t integer(uint32_t unit, kc_property p) {
        kc_value out{};
        // EXPECT rather than ASSERT, because ASSERT only works in a function returning void; `out`
        // starts zeroed.
        EXPECT_EQ(kcore::toolkit().readProperty(KC_MAIN_WINDOW, unit, p, &out), KC_OK);
        return out.as.integer;
    }
    static void write(uint32_t unit, kc_property p, int64_t value) {
        const kc_value v = rozorav::values::integer(value);
        ASSERT_EQ(kcore::toolkit().writeProperty(KC_MAIN_WINDOW, unit, p, &v), KC_OK);
    }
    // The text property as UTF-8.
    static std::string text(uint32_t unit) {
        kc_value out{};
        EXPECT_EQ(kcore::toolkit().readProperty(KC_MAIN_WINDOW, unit, KC_PROP_TEXT, &out), KC_OK);
        // A text that is not valid GBK comes back as "<not GBK>", so the comparison fails instead
        // of the test crashing.
        rozorav::Text owned(out.as.text);
        return rozorav::gbk::toUtf8(owned.view()).value_or("<not GBK>");
    }

    std::unique_ptr<WindowDriver> window;
};

// Tab goes from edit1 to edit3, label1, label2 and then wraps to edit1, so the last Shift+Tab,
// taken from edit1, must wrap back to label2.
TEST_F(Scenario, TabGoesThroughTheBoxesThenTheActionLabels) {
    window->focus(u::edit1);
    ASSERT_EQ(window->focused(), u::edit1);
    for (const uint32_t next : {u::edit3, u::label1, u::label2, u::edit1}) {
        window->pressTab();
        EXPECT_EQ(window->focused(), next);
    }
    window->pressTab(true);
    EXPECT_EQ(window->focused(), u::label2) << "Shift+Tab goes back";
}

// The kernel knows no box by name: the program's start routine writes the
// password box secret, and any edit box written so hides its content.
TEST_F(Scenario, AnEditBoxWrittenSecretHidesItsContentUntilWrittenBack) {
    EXPECT_EQ(integer(u::edit3, KC_PROP_SECRET), 1) << "written by the start routine";
    EXPECT_TRUE(window->hasEye(u::edit3));
    EXPECT_FALSE(window->contentShows(u::edit3));
    EXPECT_EQ(text(u::edit3), "青岚竹影松风") << "the commands still read it";
    ASSERT_EQ(integer(u::edit1, KC_PROP_SECRET), 0);
    ASSERT_FALSE(window->hasEye(u::edit1));
    ASSERT_TRUE(window->contentShows(u::edit1));
    // edit1 gains the eye only once the property is written, and loses it when 0 is written back.
    write(u::edit1, KC_PROP_SECRET, 1);
    EXPECT_TRUE(window->hasEye(u::edit1));
    EXPECT_FALSE(window->contentShows(u::edit1));
    EXPECT_EQ(integer(u::edit1, KC_PROP_SECRET), 1);
    write(u::edit1, KC_PROP_SECRET, 0);
    EXPECT_FALSE(window->hasEye(u::edit1));
    EXPECT_TRUE(window->contentShows(u::edit1));
    EXPECT_EQ(integer(u::edit1, KC_PROP_SECRET), 0);
}

// The eye pressed in turn, each press a hold or a short click.
struct EyeCase {
    const char *name;
    // One entry per press, in order: true for a hold, false for a short click.
    std::vector<bool> holds;
    bool shownAfter;
};

class Eye : public Scenario, public ::testing::WithParamInterface<EyeCase> {};

// Going by the cases, a click toggles the shown state and a hold's release hides. For example,
// {hold, click} ends hidden after the hold and shown after the click.
TEST_P(Eye, ShowsWhileHeldAndKeepsOnlyWhatAClickChose) {
    ASSERT_TRUE(window->hasEye(u::edit3));
    for (const bool hold : GetParam().holds) {
        window->pressEye(u::edit3);
        EXPECT_TRUE(window->contentShows(u::edit3)) << "shown while held";
        window->releaseEye(u::edit3, hold);
    }
    EXPECT_EQ(window->contentShows(u::edit3), GetParam().shownAfter);
    // The stored text never changes; only the display does.
    EXPECT_EQ(text(u::edit3), "青岚竹影松风");
}

// The lambda makes each case's `name` its test name.
INSTANTIATE_TEST_SUITE_P(Presses, Eye,
                         ::testing::Values(EyeCase{"ClickShows", {false}, true},
                                           EyeCase{"SecondClickHides", {false, false}, false},
                                           EyeCase{"HoldHidesAtTheRelease", {true}, false},
                                           EyeCase{"HoldAfterAClickHides", {false, true}, false},
                                           EyeCase{"ClickAfterAHoldShows", {true, false}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
