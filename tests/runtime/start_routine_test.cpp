#include "fake_kernel.h"
#include "program_state.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

using rozorav::state;

class StartRoutine : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    void TearDown() override { rozorav::rozorav_shutdown(); }
};

TEST_F(StartRoutine, RunsItsStepsInOrderWithDefaultRounding) {
    std::fesetround(FE_UPWARD);
    rozorav::rozorav_start();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"register_shutdown", "show_startup_window",
                                                       "message_loop", "exit"}));
    EXPECT_EQ(kernel.shutdown, &rozorav::rozorav_shutdown);
}

TEST_F(StartRoutine, CleanUpWithEmptySlotsReleasesNothing) {
    rozorav::rozorav_start();
    const int64_t before = kernel.liveBlocks();
    kernel.shutdown();
    EXPECT_EQ(kernel.liveBlocks(), before);
    EXPECT_EQ(kernel.doubleReleases, 0);
}

TEST_F(StartRoutine, CleanUpReleasesEachHeldBufferOnce) {
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("picture")));
    state.headBytes.store(rozorav::Buffer(kernel.makeBuffer("pic")));
    state.tailBytes.store(rozorav::Buffer(kernel.makeBuffer("ture")));
    state.protectedBytes.store(rozorav::Buffer(kernel.makeBuffer("ture@pic")));
    EXPECT_EQ(kernel.liveBlocks(), 4);
    rozorav::rozorav_shutdown();
    rozorav::rozorav_shutdown(); // a second run finds the slots empty
    EXPECT_EQ(kernel.liveBlocks(), 0);
    EXPECT_EQ(kernel.doubleReleases, 0);
}

TEST_F(StartRoutine, StoringIntoASlotReleasesTheEarlierBufferAtOnce) {
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("first")));
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("second")));
    EXPECT_EQ(kernel.liveBlocks(), 1);
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), "second");
}

} // namespace
