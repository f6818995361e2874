#include "readable_colour.h"

#include <algorithm>
#include <cmath>

namespace kcore {
namespace {

struct Rgb {
    double r, g, b; // 0 to 1
};

Rgb split(uint32_t c) {
    return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
}

uint32_t join(const Rgb &c) {
    const auto byte = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

// WCAG 2 relative luminance.
double luminance(const Rgb &c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrastOf(const Rgb &a, const Rgb &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The shade of `c` with its HSV value multiplied by `factor`; past full
// value the saturation gives way, so a lighter shade still lightens.
Rgb shade(const Rgb &c, double factor) {
    const double v = std::max({c.r, c.g, c.b});
    const double lo = std::min({c.r, c.g, c.b});
    double s = v > 0 ? (v - lo) / v : 0;
    double nv = v * factor;
    if (nv > 1) {
        s = std::max(0.0, s - (nv - 1));
        nv = 1;
    }
    if (v <= 0) // black has no value to scale
        return c;
    // Each channel keeps its place between the lowest and the highest.
    const auto channel = [&](double x) {
        const double t = v > lo ? (x - lo) / (v - lo) : 1;
        const double low = nv * (1 - s);
        return low + (nv - low) * t;
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

} // namespace

double contrast(uint32_t a, uint32_t b) {
    return contrastOf(split(a), split(b));
}

uint32_t readableOn(uint32_t back, uint32_t text) {
    // 4.5 to 1 is the least that reads at a glance; a little over it survives
    // the rounding of drawn pixels.
    constexpr double kLeast = 4.6;
    const Rgb b = split(back);
    const bool darken = luminance(b) > 0.18;
    Rgb c = split(text);
    for (int step = 0; step < 100 && contrastOf(c, b) < kLeast; ++step)
        c = shade(c, darken ? 1 / 1.05 : 1.05);
    if (contrastOf(c, b) < kLeast)
        return darken ? 0x000000u : 0xFFFFFFu;
    return join(c);
}

} // namespace kcore
