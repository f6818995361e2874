// The program side looks at every status a service gives back: a failure
// that a call can report reaches its caller, anything else ends the program
// through the runtime-error path with the call named on standard error.
#include "fake_kernel.h"
#include "kernel_calls.h"
#include "program_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

namespace kernel = rozorav::kernel;
using rozorav::services;

// Exit status of the runtime-error path in these tests: the code it was given.
void endWithCode(int32_t code) {
    std::_Exit(40 + code);
}

class StatusChecks : public ::testing::Test {
  protected:
    void SetUp() override { services.runtime_error = &endWithCode; }
    fake::Kernel kernel_;
};

int32_t refuseCommand(int32_t, const kc_value *, uint32_t, kc_value *) {
    return KC_BAD_CALL;
}
int32_t refuseWrite(uint32_t, uint32_t, int32_t, const kc_value *) {
    return KC_BAD_CALL;
}
int32_t refuseRead(uint32_t, uint32_t, int32_t, kc_value *) {
    return KC_BAD_CALL;
}
// Memory short: the reason is a text ("out of memory" for the test).
int32_t failShortOfMemory(int32_t, const kc_value *, uint32_t, kc_value *result) {
    static const char reason[] = "out of memory";
    auto *text = static_cast<char *>(fake::Kernel::current->allocate(sizeof reason));
    std::memcpy(text, reason, sizeof reason);
    result->tag = KC_TEXT;
    result->as.text = text;
    return KC_FAILED;
}

TEST_F(StatusChecks, ARefusedCallEndsTheProgramNamingIt) {
    services.write_property = &refuseWrite;
    EXPECT_EXIT(kernel::writeInteger(KC_WINDOW_UNIT, KC_PROP_WIDTH, 5),
                ::testing::ExitedWithCode(42), "refused writing an integer property");
    services.read_property = &refuseRead;
    EXPECT_EXIT(kernel::readInteger(KC_WINDOW_UNIT, KC_PROP_WIDTH), ::testing::ExitedWithCode(42),
                "refused reading an integer property");
    // A refusal is a fault, not a failure the caller could handle.
    EXPECT_EXIT(kernel::readText(KC_WINDOW_UNIT, KC_PROP_TEXT), ::testing::ExitedWithCode(42),
                "refused reading a text property");
    services.command = &refuseCommand;
    EXPECT_EXIT(kernel::readFile("a"), ::testing::ExitedWithCode(42), "refused reading a file");
    EXPECT_EXIT(kernel::closeWindow(KC_MAIN_WINDOW), ::testing::ExitedWithCode(42),
                "refused closing the window");
}

TEST_F(StatusChecks, AFailureWithNoOutcomeToCarryItEndsTheProgramWithItsReason) {
    services.command = &failShortOfMemory;
    const kc_buffer *b = kernel_.makeBuffer("abc");
    EXPECT_EXIT(kernel::leftPart(b, 2), ::testing::ExitedWithCode(42),
                "failed cutting a buffer \\(status 1\\): out of memory");
    EXPECT_EXIT(kernel::split(b, b), ::testing::ExitedWithCode(42), "failed splitting a buffer");
    kernel_.release(b);
}

// The fake kernel runs calls through the kernel's own checks, so a program
// that passes what the kernel would refuse is refused in its tests too.
TEST_F(StatusChecks, TheFakeKernelRefusesWhatTheKernelRefuses) {
    EXPECT_EXIT(kernel::colour(256, 0, 0), ::testing::ExitedWithCode(42),
                "refused making a colour \\(status 2\\)");
    EXPECT_EXIT(kernel::showDialog(KC_WINDOW_UNIT), ::testing::ExitedWithCode(42),
                "refused showing a dialog");
    EXPECT_EXIT(kernel::writeInteger(KC_WINDOW_UNIT, KC_PROP_WINDOW_STATE, 4),
                ::testing::ExitedWithCode(42), "refused writing an integer property");
    EXPECT_EXIT(kernel::writeText(KC_WINDOW_UNIT, KC_PROP_WIDTH, "5"),
                ::testing::ExitedWithCode(42), "refused writing a text property");
    kc_value result{};
    const kc_value wrongKind = kernel::integer(1);
    EXPECT_EQ(services.command(KC_CMD_READ_FILE, &wrongKind, 1, &result), KC_BAD_CALL);
    EXPECT_EQ(services.command(99, nullptr, 0, &result), KC_BAD_CALL);
    EXPECT_EQ(services.read_property(KC_MAIN_WINDOW, KC_WINDOW_UNIT, 99, &result), KC_BAD_CALL);
    EXPECT_EQ(kernel_.liveBlocks(), 0);
}

TEST_F(StatusChecks, AFailureAnOutcomeCanCarryReachesTheCaller) {
    kernel_.unreadable.insert("gone");
    auto read = kernel::readFile("gone");
    EXPECT_FALSE(read.ok);
    kernel_.unwritable.insert("locked");
    auto written = kernel::writeFile("locked", nullptr);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.value);
    kernel_.unreadableText.insert(KC_WINDOW_UNIT);
    EXPECT_FALSE(kernel::readText(KC_WINDOW_UNIT, KC_PROP_TEXT).ok);
}

} // namespace
