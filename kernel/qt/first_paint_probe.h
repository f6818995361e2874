// For the start-up benchmark: notes on standard error, once, the wall-clock
// time at which a window's first painted frame reaches the screen, as
// "first-paint <CLOCK_REALTIME nanoseconds>". The kernel library's main window
// and the benchmark's bare window share it, so both stop the clock at one point.
// Header only: the benchmark links nothing of the kernel library.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace kcore {

class FirstPaintProbe {
  public:
    // Call at the end of `window`'s paint event; only the first call notes.
    void painted(QObject *window) {
        if (noted_)
            return;
        noted_ = true;
        // The frame reaches the screen when this paint has been flushed.
        QTimer::singleShot(0, window, [] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::fprintf(stderr, "first-paint %lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        });
    }

  private:
    bool noted_ = false;
};

} // namespace kcore
