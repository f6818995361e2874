// Calls that enter the kernel are checked once, by kind, before any service
// acts: what does not fit is refused with KC_BAD_CALL, leaves no result and
// changes nothing; a value wider than its property is never truncated.
#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "tests/kernel/window_fixture.h"
#include "units.h"

#include <vector>

namespace {

namespace u = rozorav::unit;
using rozorav::values::absent;
using rozorav::values::control;
using rozorav::values::integer;
using rozorav::values::text;

// One command call: a name for the test, the command code, its arguments and the status it must
// return.
struct CommandCall {
    const char *name;
    int32_t command;
    std::vector<kc_value> args;
    int32_t status;
};

class CallChecks : public window_test::Window {};

class Commands : public window_test::Window, public ::testing::WithParamInterface<CommandCall> {};

// The count of live blocks is taken before and after the call. A refused or accepted call must
// leave it unchanged once any buffer or list result has been released.
TEST_P(Commands, AreCheckedByKindBeforeTheyRun) {
    const CommandCall &c = GetParam();
    const int64_t blocks = kcore::liveBlocks();
    kc_value result{};
    EXPECT_EQ(kcore::Session::get().command(c.command, c.args.data(),
                                            static_cast<uint32_t>(c.args.size()), &result),
              c.status);
    // A refused call leaves the result tagged absent; the result starts zero-initialised.
    if (c.status == KC_BAD_CALL) {
        EXPECT_EQ(result.tag, uint32_t(KC_ABSENT));
    }
    if (result.tag == KC_BUFFER)
        kcore::releaseBlock(result.as.buffer);
    // Any list returned by these calls must be empty.
    if (result.tag == KC_LIST) {
        EXPECT_EQ(result.as.list->count, 0u);
        kcore::releaseBlock(result.as.list);
    }
    EXPECT_EQ(kcore::liveBlocks(), blocks);
}

const kc_value kText = text("abc");

// Arguments are checked by kind and count: an extra or missing argument is refused, while an
// absent value stands for empty text or an empty buffer. Colour parts must lie within 0..255, and
// 255 and 0 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Commands,
    ::testing::Values(
        CommandCall{"unknownCommand", 99, {}, KC_BAD_CALL},
        CommandCall{"readFileOfAnInteger", KC_CMD_READ_FILE, {integer(1)}, KC_BAD_CALL},
        CommandCall{"leftPartWithoutCount", KC_CMD_LEFT_PART, {absent()}, KC_BAD_CALL},
        CommandCall{"leftPartCountGivenAsText", KC_CMD_LEFT_PART, {absent(), kText}, KC_BAD_CALL},
        CommandCall{"textToBufferOfAnInteger", KC_CMD_TEXT_TO_BUFFER, {integer(7)}, KC_BAD_CALL},
        CommandCall{
            "textToBufferWithAnExtra", KC_CMD_TEXT_TO_BUFFER, {kText, integer(0)}, KC_BAD_CALL},
        CommandCall{"fourArguments",
                    KC_CMD_BUFFER_LENGTH,
                    {absent(), absent(), absent(), absent()},
                    KC_BAD_CALL},
        CommandCall{"colourPartAbove255",
                    KC_CMD_COLOUR,
                    {integer(256), integer(0), integer(0)},
                    KC_BAD_CALL},
        CommandCall{"colourPartNegative",
                    KC_CMD_COLOUR,
                    {integer(0), integer(-1), integer(0)},
                    KC_BAD_CALL},
        CommandCall{"colourPartMissing", KC_CMD_COLOUR, {integer(0), integer(0)}, KC_BAD_CALL},
        CommandCall{
            "colourAtItsEdges", KC_CMD_COLOUR, {integer(255), integer(0), integer(128)}, KC_OK},
        CommandCall{"dialogThatIsALabel", KC_CMD_SHOW_DIALOG, {control(u::label1)}, KC_BAD_CALL},
        CommandCall{"dialogGivenAsInteger", KC_CMD_SHOW_DIALOG, {integer(u::dialog1)}, KC_BAD_CALL},
        CommandCall{"closingAnotherWindow",
                    KC_CMD_CLOSE_WINDOW,
                    {control(KC_MAIN_WINDOW + 1)},
                    KC_BAD_CALL},
        CommandCall{"seedGivenAsText", KC_CMD_SEED_RANDOM, {kText}, KC_BAD_CALL},
        CommandCall{"randomWithoutHighBound", KC_CMD_RANDOM_INTEGER, {integer(1)}, KC_BAD_CALL},
        CommandCall{"absentTextIsTheEmptyText", KC_CMD_TEXT_TO_BUFFER, {absent()}, KC_OK},
        CommandCall{"absentBufferIsTheEmptyBuffer", KC_CMD_BUFFER_LENGTH, {}, KC_OK},
        CommandCall{"droppedFilesTakeNothing", KC_CMD_DROPPED_FILES, {kText}, KC_BAD_CALL},
        CommandCall{"droppedFilesOutsideADrop", KC_CMD_DROPPED_FILES, {}, KC_OK}),
    [](const auto &info) { return std::string(info.param.name); });

// A valid call is still refused when no result pointer is given, or when the arguments are null
// with a count of 3. The three parts pack as 0x00BBGGRR, so 1, 2, 3 become 0x030201.
TEST_F(CallChecks, ACommandGivesItsResultOnlyWhereOneIsAskedFor) {
    const kc_value parts[] = {rozorav::values::integer(1), rozorav::values::integer(2),
                              rozorav::values::integer(3)};
    EXPECT_EQ(kcore::Session::get().command(KC_CMD_COLOUR, parts, 3, nullptr), KC_BAD_CALL);
    kc_value result{};
    EXPECT_EQ(kcore::Session::get().command(KC_CMD_COLOUR, nullptr, 3, &result), KC_BAD_CALL);
    ASSERT_EQ(kcore::Session::get().command(KC_CMD_COLOUR, parts, 3, &result), KC_OK);
    EXPECT_EQ(result.as.integer, 0x030201); // 0x00BBGGRR
}

// One property write: the window, the control, the property, the value and the expected status.
struct PropertyWrite {
    const char *name;
    uint32_t window;
    uint32_t unit;
    int32_t property;
    kc_value value;
    int32_t status;
};

class PropertyWrites : public window_test::Window,
                       public ::testing::WithParamInterface<PropertyWrite> {};

// Three properties are read before the write. After a refused write all three must be unchanged,
// so a refusal changes nothing; an accepted write ends the check early.
TEST_P(PropertyWrites, FitWhereTheyAreStoredOrAreRefused) {
    const PropertyWrite &w = GetParam();
    const int64_t width = integer(u::picture9, KC_PROP_WIDTH);
    const int64_t colour = integer(u::label1, KC_PROP_BACK_COLOUR);
    const int64_t state = integer(u::window, KC_PROP_WINDOW_STATE);
    EXPECT_EQ(kcore::Session::get().writeProperty(w.window, w.unit, w.property, &w.value),
              w.status);
    if (w.status != KC_BAD_CALL)
        return;
    EXPECT_EQ(integer(u::picture9, KC_PROP_WIDTH), width);
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), colour);
    EXPECT_EQ(integer(u::window, KC_PROP_WINDOW_STATE), state);
}

// 2^32, used to build widths just outside a 32-bit range.
constexpr int64_t k2To32 = int64_t(1) << 32;

// Widths must fit in 32 bits: 2^32 + 5 and -2^32 are refused, while -100000 is accepted. Colours
// are accepted up to 0xFFFFFF, and window state 4 and mode or secret values of 2 are refused.
// Setting secret to 1 on a label is accepted.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyWrites,
    ::testing::Values(
        // 2^32 + 5 held in 32 bits would be 5.
        PropertyWrite{"widthWiderThan32Bits", KC_MAIN_WINDOW, u::picture9, KC_PROP_WIDTH,
                      integer(k2To32 + 5), KC_BAD_CALL},
        PropertyWrite{"widthBelow32Bits", KC_MAIN_WINDOW, u::picture9, KC_PROP_WIDTH,
                      integer(-k2To32), KC_BAD_CALL},
        PropertyWrite{"widthGivenAsText", KC_MAIN_WINDOW, u::picture9, KC_PROP_WIDTH, text("5"),
                      KC_BAD_CALL},
        PropertyWrite{"leftWithin32Bits", KC_MAIN_WINDOW, u::picture9, KC_PROP_LEFT,
                      integer(-100000), KC_OK},
        PropertyWrite{"textGivenAsInteger", KC_MAIN_WINDOW, u::label1, KC_PROP_TEXT, integer(5),
                      KC_BAD_CALL},
        PropertyWrite{"colourWiderThan24Bits", KC_MAIN_WINDOW, u::label1, KC_PROP_BACK_COLOUR,
                      integer(0x1000000), KC_BAD_CALL},
        PropertyWrite{"colourAt24BitLimit", KC_MAIN_WINDOW, u::label1, KC_PROP_BACK_COLOUR,
                      integer(0xFFFFFF), KC_OK},
        PropertyWrite{"windowStateBeyondMaximised", KC_MAIN_WINDOW, u::window, KC_PROP_WINDOW_STATE,
                      integer(4), KC_BAD_CALL},
        PropertyWrite{"windowStateOfAControl", KC_MAIN_WINDOW, u::picture9, KC_PROP_WINDOW_STATE,
                      integer(KC_STATE_NORMAL), KC_BAD_CALL},
        PropertyWrite{"dialogModeTwo", KC_MAIN_WINDOW, u::dialog1, KC_PROP_DIALOG_MODE, integer(2),
                      KC_BAD_CALL},
        PropertyWrite{"secretTwo", KC_MAIN_WINDOW, u::edit1, KC_PROP_SECRET, integer(2),
                      KC_BAD_CALL},
        PropertyWrite{"secretOfALabel", KC_MAIN_WINDOW, u::label1, KC_PROP_SECRET, integer(1),
                      KC_OK},
        PropertyWrite{"unknownProperty", KC_MAIN_WINDOW, u::picture9, 42, integer(1), KC_BAD_CALL},
        PropertyWrite{"unknownControl", KC_MAIN_WINDOW, 0x1601FFFF, KC_PROP_WIDTH, integer(1),
                      KC_BAD_CALL},
        PropertyWrite{"anotherWindow", KC_MAIN_WINDOW + 1, u::picture9, KC_PROP_WIDTH, integer(1),
                      KC_BAD_CALL}),
    [](const auto &info) { return std::string(info.param.name); });

// Reads go through the same checks: an unknown property, another window and a null output are all
// refused.
TEST_F(CallChecks, ReadsAreCheckedLikeWrites) {
    kc_value out{};
    EXPECT_EQ(kcore::Session::get().readProperty(KC_MAIN_WINDOW, u::picture9, 42, &out),
              KC_BAD_CALL);
    EXPECT_EQ(
        kcore::Session::get().readProperty(KC_MAIN_WINDOW + 1, u::picture9, KC_PROP_WIDTH, &out),
        KC_BAD_CALL);
    EXPECT_EQ(
        kcore::Session::get().readProperty(KC_MAIN_WINDOW, u::picture9, KC_PROP_WIDTH, nullptr),
        KC_BAD_CALL);
}

} // namespace
