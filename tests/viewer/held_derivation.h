// A key derivation for the viewer's window tests: the real one, held back
// until the test lets it go on, so that the window can be seen at work
// meanwhile.
#pragma once

#include "strong/keyring.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace viewer_test {

namespace strong = rozorav::protect::strong;

class HeldDerivation {
  public:
    // The derivation for a session, which keeps `held` while it lives.
    static strong::Derivation derivation(std::shared_ptr<HeldDerivation> held) {
        return [self = std::move(held)](std::span<uint8_t> key, std::span<const uint8_t> password,
                                        const strong::Salt &salt, strong::KdfParams params) {
            {
                std::unique_lock lock(self->mutex_);
                self->running_ = true;
                self->changed_.notify_all();
                self->changed_.wait(lock, [&] { return self->released_; });
            }
            const strong::Error result = strong::argon2id(key, password, salt, params);
            std::lock_guard lock(self->mutex_);
            self->finished_ = true;
            return result;
        };
    }
    void waitUntilRunning() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return running_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false, released_ = false, finished_ = false;
};

} // namespace viewer_test
