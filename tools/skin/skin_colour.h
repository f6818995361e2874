// Colours and the few colour operations the skin drawing needs.
#pragma once

#include <algorithm>
#include <cstdint>

namespace rozorav::skin::gen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

inline uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// Linear blend: t = 0 gives a, t = 1 gives b.
inline Rgb mix(Rgb a, Rgb b, double t) {
    return {clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
            clampByte(a.b + (b.b - a.b) * t)};
}

// Moves a colour towards white by t (0..1): the skin's "glow".
inline Rgb lighten(Rgb c, double t) {
    return mix(c, Rgb{255, 255, 255}, t);
}

// Moves a colour towards black by t (0..1).
inline Rgb darken(Rgb c, double t) {
    return mix(c, Rgb{0, 0, 0}, t);
}

// Orders colours so palettes come out in a stable order.
inline uint32_t packed(Rgb c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

} // namespace rozorav::skin::gen
