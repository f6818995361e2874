#include "kernel/core/readable_colour.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kcore {
namespace {

// A colour with 16 bits a channel, so that repeated shading keeps its precision.
struct Rgb16 {
    int r, g, b; // 0 to 65535
};

struct Hsv16 {
    int h; // hundredths of a degree; -1 when the colour has no hue
    int s, v;
};

Rgb16 split(uint32_t c) {
    return {int(c & 0xFF) * 257, int((c >> 8) & 0xFF) * 257, int((c >> 16) & 0xFF) * 257};
}

uint32_t join(const Rgb16 &c) {
    // To the nearest 8-bit level, ties upward.
    const auto byte = [](int v) { return static_cast<uint32_t>((v - (v >> 8) + 0x80) >> 8); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

float unit(int v) {
    return v / float(USHRT_MAX);
}

int level(float v) {
    return static_cast<int>(std::lround(v * USHRT_MAX));
}

Hsv16 toHsv(const Rgb16 &c) {
    const float r = unit(c.r), g = unit(c.g), b = unit(c.b);
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    const float delta = high - low;
    Hsv16 out{-1, 0, level(high)};
    if (delta <= 0.000001f)
        return out;
    out.s = level(delta / high);
    float hue;
    if (r == high)
        hue = (g - b) / delta;
    else if (g == high)
        hue = 2.0f + (b - r) / delta;
    else
        hue = 4.0f + (r - g) / delta;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    out.h = static_cast<int>(std::lround(hue * 100.0f));
    return out;
}

Rgb16 toRgb(const Hsv16 &c) {
    if (c.s == 0 || c.h < 0)
        return {c.v, c.v, c.v};
    const float h = c.h == 36000 ? 0.0f : c.h / 6000.0f;
    const float s = unit(c.s), v = unit(c.v);
    const int i = int(h);
    const float f = h - float(i);
    const float p = v * (1.0f - s);
    float r = 0, g = 0, b = 0;
    if (i & 1) {
        const float q = v * (1.0f - s * f);
        if (i == 1)
            r = q, g = v, b = p;
        else if (i == 3)
            r = p, g = q, b = v;
        else
            r = v, g = p, b = q;
    } else {
        const float t = v * (1.0f - s * (1.0f - f));
        if (i == 0)
            r = v, g = t, b = p;
        else if (i == 2)
            r = p, g = v, b = t;
        else
            r = t, g = p, b = v;
    }
    return {level(r), level(g), level(b)};
}

// The shade with its HSV value scaled by factor / 100 (darker below 100);
// past full value the saturation gives way, so a lighter shade still lightens.
Rgb16 shade(const Rgb16 &c, int factor) {
    Hsv16 hsv = toHsv(c);
    unsigned v = static_cast<unsigned>(hsv.v);
    if (factor < 100) {
        hsv.v = static_cast<int>((v * 100) / unsigned(10000 / factor));
        return toRgb(hsv);
    }
    v = (unsigned(factor) * v) / 100;
    if (v > USHRT_MAX) {
        hsv.s = std::max(0, hsv.s - int(v - USHRT_MAX));
        v = USHRT_MAX;
    }
    hsv.v = static_cast<int>(v);
    return toRgb(hsv);
}

// WCAG 2 relative luminance.
double luminance(const Rgb16 &c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(unit(c.r)) + 0.7152 * channel(unit(c.g)) + 0.0722 * channel(unit(c.b));
}

double contrastOf(const Rgb16 &a, const Rgb16 &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

double contrast(uint32_t a, uint32_t b) {
    return contrastOf(split(a), split(b));
}

uint32_t readableOn(uint32_t back, uint32_t text) {
    // 4.5 to 1 is the least that reads at a glance; a little over it survives
    // the rounding of drawn pixels.
    constexpr double kLeast = 4.6;
    const Rgb16 b = split(back);
    const bool darken = luminance(b) > 0.18;
    Rgb16 c = split(text);
    for (int step = 0; step < 100 && contrastOf(c, b) < kLeast; ++step)
        c = shade(c, darken ? 10000 / 105 : 105);
    if (contrastOf(c, b) < kLeast)
        return darken ? 0x000000u : 0xFFFFFFu;
    return join(c);
}

} // namespace kcore
