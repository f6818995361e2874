// Progress on standard error while a long file is worked on: first the key
// derivation, then the percentage, bytes done and total, rate and time left on
// one line rewritten in place, never wider than the terminal (see
// progress_line.h). Silent when standard error is not a terminal, and for
// work that ends within about half a second.
#pragma once

#include "job_messages.h"
#include "job_progress.h"

#include "strong/byte_stream.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rozorav::cli {

using namespace rozorav::jobs;

class TerminalProgress : public JobProgress {
  public:
    // 'enabled' false: every call does nothing.
    TerminalProgress(Language language, bool enabled);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // True when standard error is a terminal.
    static bool stderrIsTerminal();

    // The key derivation starts: it is shown if it lasts over half a second.
    void deriving();
    // It ended: the rate counts from here.
    void derived();

    // Starts counting for the file 'name' (as the user typed it).
    void startFile(std::string name) override;

    // The callback for the strong format's reader and writer.
    protect::strong::Progress callback() override;

    // Clears the line, if anything was shown on it.
    void clear() override;

  private:
    void show(uint64_t done, std::optional<uint64_t> total);

    using Clock = std::chrono::steady_clock;
    Language language_;
    bool enabled_;
    std::string name_;
    Clock::time_point started_{};
    Clock::time_point lastShown_{};
    // Waits beside the derivation, which holds the calling thread.
    std::thread derivationWatch_;
    std::mutex mutex_;
    std::condition_variable derivationEnded_;
    bool deriving_ = false;
};

} // namespace rozorav::cli
