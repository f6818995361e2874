// What a window scenario does to the real program's window, whatever kernel
// shows it: each kernel's tests implement it over their own window (Qt
// offscreen, Win32 under Wine), so one scenario runs against both. The
// properties are read and written through the toolkit the core calls
// (kernel/core/toolkit.h), alike in both.
#pragma once

#include <cstdint>
#include <memory>

namespace window_test {

class WindowDriver {
  public:
    // Ends the window and forgets the program, as the test found them.
    virtual ~WindowDriver() = default;

    // The unit that has the keyboard (an edit box or an action label); 0 when none.
    virtual uint32_t focused() const = 0;
    // Gives the keyboard to the edit box `unit`.
    virtual void focus(uint32_t unit) = 0;
    // Tab pressed and released where the keyboard is; Shift+Tab when `back`.
    virtual void pressTab(bool back = false) = 0;

    // Whether the edit box `unit` has an eye at its right end, and whether
    // its content shows (else it hides behind dots).
    virtual bool hasEye(uint32_t unit) const = 0;
    virtual bool contentShows(uint32_t unit) const = 0;
    // The left button pressed on the eye of `unit`, and released over it:
    // after a hold (longer than the eye's hold time) or a short press.
    virtual void pressEye(uint32_t unit) = 0;
    virtual void releaseEye(uint32_t unit, bool afterAHold) = 0;
};

// The real program's window on this kernel, started by the program's own
// start routine with no settings of the user's; null (with a failure
// recorded) when it cannot be. Defined by each kernel's driver.
std::unique_ptr<WindowDriver> startWindow();

} // namespace window_test
