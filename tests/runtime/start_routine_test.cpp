/*
 * Checks the program's start and clean-up routines against a fake kernel. Start registers the
 * program's own shutdown routine, shows the startup window, runs an optional callback, enters the
 * message loop and exits, in that order, and leaves rounding at round-to-nearest. Clean-up
 * releases each buffer held in the shared program state exactly once, and storing into a state
 * slot releases the buffer it replaces. A parameterised suite alters the service table's version
 * and size and expects start to end the process with status 255 and a message. Each fixture owns a
 * fake kernel, and TearDown runs shutdown so buffers a test stored are released before the next
 * test.
 */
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
    // A non-default rounding mode is set first, so the check below shows that the start routine
    // itself restores round-to-nearest.
    std::fesetround(FE_UPWARD);
    rozorav::rozorav_start();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"register_shutdown", "show_startup_window",
                                                      "message_loop", "exit"}));
    // The kernel is handed the program's own shutdown routine, which a later test calls through
    // this pointer just as the kernel would.
    EXPECT_EQ(kernel.shutdown, &rozorav::rozorav_shutdown);
}

// A plain function pointer cannot capture anything, so the callback reaches the current test's
// fake kernel through this global, which must be set before start runs.
fake::Kernel *gKernel = nullptr;
void noteBeforeLoop() { gKernel->calls.push_back("before loop"); }

TEST_F(StartRoutine, RunsWhatTheProgramAsksOnceTheWindowStands) {
    gKernel = &kernel;
    rozorav::rozorav_start(&noteBeforeLoop);
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"register_shutdown", "show_startup_window",
                                                      "before loop", "message_loop", "exit"}));
}

TEST_F(StartRoutine, CleanUpWithEmptySlotsReleasesNothing) {
    rozorav::rozorav_start();
    const int64_t before = kernel.liveBlocks();
    // Runs the clean-up as the kernel would, with nothing stored in the state, so the live block
    // count must stay where it was.
    kernel.shutdown();
    EXPECT_EQ(kernel.liveBlocks(), before);
    EXPECT_EQ(kernel.doubleReleases, 0);
}

TEST_F(StartRoutine, CleanUpReleasesEachHeldBufferOnce) {
    // Four distinct buffers go into four slots, which makes four live blocks before clean-up.
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("picture")));
    state.headBytes.store(rozorav::Buffer(kernel.makeBuffer("pic")));
    state.tailBytes.store(rozorav::Buffer(kernel.makeBuffer("ture")));
    state.protectedBytes.store(rozorav::Buffer(kernel.makeBuffer("ture@pic")));
    EXPECT_EQ(kernel.liveBlocks(), 4);
    rozorav::rozorav_shutdown();
    // The first run must leave every slot empty; otherwise this second run would release a buffer
    // again and raise doubleReleases.
    rozorav::rozorav_shutdown(); // a second run finds the slots empty
    EXPECT_EQ(kernel.liveBlocks(), 0);
    EXPECT_EQ(kernel.doubleReleases, 0);
}

TEST_F(StartRoutine, StoringIntoASlotReleasesTheEarlierBufferAtOnce) {
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("first")));
    // The store frees the "first" buffer immediately, so only one block stays live, and it holds
    // "second".
    state.loadedFile.store(rozorav::Buffer(kernel.makeBuffer("second")));
    EXPECT_EQ(kernel.liveBlocks(), 1);
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), "second");
}

} // namespace

namespace {

struct TableMismatch {
    const char *name;
    uint32_t version;
    uint32_t size;
};

class StartRoutineRefuses : public ::testing::TestWithParam<TableMismatch> {
  protected:
    fake::Kernel kernel;
};

// Refused before any slot of the table is called.
TEST_P(StartRoutineRefuses, AServiceTableOfAnotherVersionOrSize) {
    // These write straight into the service table that start checks. EXPECT_EXIT runs start in a
    // child process, so the altered table and the exit never reach the other tests.
    rozorav::services.version = GetParam().version;
    rozorav::services.size = GetParam().size;
    EXPECT_EXIT(rozorav::rozorav_start(), ::testing::ExitedWithCode(255),
                "Error: the kernel library is of another version");
}

// Covers a version one above and one below, a table one pointer longer than expected, and an
// all-zero table. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Tables, StartRoutineRefuses,
    ::testing::Values(TableMismatch{"nextVersion", KC_ABI_VERSION + 1, sizeof(kc_services)},
                      TableMismatch{"earlierVersion", KC_ABI_VERSION - 1, sizeof(kc_services)},
                      TableMismatch{"oneSlotLonger", KC_ABI_VERSION,
                                    sizeof(kc_services) + sizeof(void *)},
                      TableMismatch{"unfilled", 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
