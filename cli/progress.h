// Progress on standard error while a long file is worked on: first the key
// derivation, then bytes done, total and rate on one line rewritten in place.
// Silent when standard error is not a terminal, and for work that ends within
// about half a second.
#pragma once

#include "messages.h"

#include "strong/byte_stream.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace rozorav::cli {

class TerminalProgress {
  public:
    // 'enabled' false: every call does nothing.
    TerminalProgress(Language language, bool enabled);

    // True when standard error is a terminal.
    static bool stderrIsTerminal();

    // Says that the key derivation starts; it is always long enough to show.
    void deriving();
    // Says that it ended: the rate counts from here.
    void derived();

    // Starts counting for the file 'name' (as the user typed it).
    void startFile(std::string name);

    // The callback for the strong format's reader and writer.
    protect::strong::Progress callback();

    // Clears the line, if anything was shown on it.
    void clear();

  private:
    void show(uint64_t done, std::optional<uint64_t> total);

    using Clock = std::chrono::steady_clock;
    Language language_;
    bool enabled_;
    bool shown_ = false;
    std::string name_;
    Clock::time_point started_{};
    Clock::time_point lastShown_{};
};

} // namespace rozorav::cli
