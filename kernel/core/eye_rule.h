// The eye at the password box's right end, alike in both kernels: held down,
// the password shows; released after a hold, it hides; a short click shows it
// until the next click, which hides it.
#pragma once

#include <cstdint>

namespace kcore {

// A press at least this long is a hold, not a click.
inline constexpr uint32_t kEyeHoldMs = 500;

// Whether the password shows once the left button is released: `shown` is
// what the last click left, `held` says the press was a hold and `over` that
// the button came up over the eye (else a short press chose nothing).
inline bool eyeShowsAfterRelease(bool shown, bool held, bool over) {
    if (held)
        return false;
    return over ? !shown : shown;
}

} // namespace kcore
