// The viewer's worker: one result handed to the window's thread once, and a
// result never taken dropped with the job.
#include "viewer/core/open_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace {

using rozorav::viewer::BackgroundJob;

TEST(ViewerBackgroundJob, HandsTheResultOverOnceItIsReady) {
    std::promise<void> go, ready;
    BackgroundJob<int> job([&] { ready.set_value(); });
    EXPECT_FALSE(job.busy());
    job.start([wait = go.get_future().share()] {
        wait.wait();
        return 7;
    });
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.take(), std::nullopt); // still at work
    go.set_value();
    ready.get_future().wait();
    EXPECT_EQ(job.take(), 7);
    EXPECT_FALSE(job.busy());
    EXPECT_EQ(job.take(), std::nullopt); // taken already
}

TEST(ViewerBackgroundJob, DropsAResultNeverTaken) {
    std::weak_ptr<int> made;
    {
        std::promise<void> ready;
        BackgroundJob<std::shared_ptr<int>> job([&] { ready.set_value(); });
        job.start([&made] {
            auto result = std::make_shared<int>(7);
            made = result;
            return result;
        });
        ready.get_future().wait();
        EXPECT_FALSE(made.expired()); // it waits to be taken
    }
    EXPECT_TRUE(made.expired());
}

} // namespace
