// One job at a time on a thread of its own, so that a window stays responsive
// while the slow part of showing a file runs (the key derivation, the restore,
// the decoding). The result waits here until the window's thread takes it;
// nothing of it travels in a message, so a window that is gone loses nothing
// unwiped: a result never taken is dropped with the job, through its own
// destructor.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace rozorav::viewer {

template <class Result> class BackgroundJob {
  public:
    // `ready` runs on the worker's thread once a result waits. It must only
    // tell the window's thread (a queued signal, a posted message), which then
    // calls take().
    explicit BackgroundJob(std::function<void()> ready) : ready_(std::move(ready)) {}

    // Waits for the job in flight, if any, and drops its result.
    ~BackgroundJob() {
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // From start() until its result is taken.
    bool busy() const { return thread_.joinable(); }

    // Runs `work` on a new thread. Only when not busy(); `work` must not throw.
    void start(std::function<Result()> work) {
        thread_ = std::thread([this, work = std::move(work)] {
            Result result = work();
            {
                std::lock_guard lock(mutex_);
                result_ = std::move(result);
            }
            ready_();
        });
    }

    // The result, once the job is done; nullopt while it still runs (or when
    // nothing was started). Called on the window's thread.
    std::optional<Result> take() {
        {
            std::lock_guard lock(mutex_);
            if (!result_)
                return std::nullopt;
        }
        thread_.join(); // done but for telling the window, which it has or is about to
        return std::exchange(result_, std::nullopt);
    }

  private:
    std::function<void()> ready_;
    std::mutex mutex_;
    std::optional<Result> result_;
    std::thread thread_;
};

} // namespace rozorav::viewer
