#include "icons.h"

#include "shield.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace rozorav::skin::gen {
namespace {

constexpr int kTransparent = 0;

// The sixteen colours every icon is drawn with.
constexpr std::array<Rgb, 16> kIconColours{{
    {0, 0, 0},       // transparent
    {8, 38, 104},    // outline
    {40, 74, 140},   // outline half over the ground
    {236, 245, 255}, // rim
    {196, 222, 250}, // rim, lower part
    {18, 86, 190},   // inner line
    {222, 237, 255}, // white field
    {180, 210, 246}, // white field, lower part
    {54, 146, 244},  // blue field
    {24, 116, 226},  // blue field, lower part
    {10, 46, 118},   // ribbon
    {126, 186, 250}, // ribbon edge
    {255, 255, 255}, // highlight
    {120, 160, 210}, // outline and rim blend
    {100, 150, 230}, // blue and white blend
    {70, 120, 200},  // rim shade
}};

// Nearest of the icon colours, ignoring the transparent slot.
int nearest(Rgb c) {
    int best = 1;
    int bestDistance = 1 << 30;
    for (int i = 1; i < int(kIconColours.size()); ++i) {
        Rgb p = kIconColours[size_t(i)];
        int dr = c.r - p.r, dg = c.g - p.g, db = c.b - p.b;
        int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDistance)
            bestDistance = d, best = i;
    }
    return best;
}

// The shield's colour at a point in pixel units, centred on the icon; false outside it.
bool iconShield(int size, double x, double y, Rgb &out) {
    const double margin = size / 32.0;
    const ShieldShape outline(size * 0.86, size - 2 * margin);
    const double line = size / 16.0;
    const ShieldShape rim = outline.inset(line);
    const ShieldShape inner = rim.inset(line);
    const ShieldShape field = inner.inset(line * 0.5);
    double sx = x - size / 2.0, sy = y - margin;
    if (!outline.contains(sx, sy))
        return false;
    double t = sy / outline.height();
    double bandHalf = size >= 32 ? size / 14.0 : 0.0;
    double bandMiddle = outline.height() * 0.47;
    if (!rim.contains(sx, sy))
        out = kIconColours[1];
    else if (!inner.contains(sx, sy))
        out = t < 0.6 ? kIconColours[3] : kIconColours[4];
    else if (!field.contains(sx, sy))
        out = kIconColours[5];
    else if (bandHalf > 0 && std::abs(sy - bandMiddle) < bandHalf)
        out = std::abs(sy - bandMiddle) > bandHalf - 1 ? kIconColours[11] : kIconColours[10];
    else {
        bool white = (sy < bandMiddle) == (sx < 0);
        out = white ? kIconColours[t < 0.6 ? 6 : 7] : kIconColours[t < 0.6 ? 8 : 9];
    }
    return true;
}

// At 16 pixels a sampled outline turns to mush, so the small icon is drawn by hand.
constexpr const char *kSmallIcon[16] = {
    "................", //
    ".##############.", //
    ".#wwwwwwwwwwww#.", //
    ".#whWWWWBBBBBw#.", //
    ".#wWWWWWBBBBBw#.", //
    ".#wWWWWWBBBBBw#.", //
    ".#eeeeeeeeeeee#.", //
    ".#rrrrrrrrrrrr#.", //
    ".#eeeeeeeeeeee#.", //
    ".#vCCCCCXXXXXv#.", //
    ".#vCCCCCXXXXXv#.", //
    "..#vCCCCXXXXv#..", //
    "...#vCCCXXXv#...", //
    "....#vvCXvv#....", //
    ".....##vv##.....", //
    ".......##.......", //
};

// Each letter of the drawing stands for the icon colour at its position here ('_' unused).
constexpr std::string_view kSmallIconKey = ".#_wv_WXBCreh";

uint8_t smallIconIndex(char c) {
    size_t index = kSmallIconKey.find(c);
    if (index == std::string_view::npos || c == '_')
        throw std::logic_error("unknown letter in the small icon's drawing");
    return uint8_t(index);
}

void drawSmallIcon(GifFrame &frame) {
    for (const char *row : kSmallIcon)
        for (int x = 0; x < 16; ++x)
            frame.pixels.push_back(smallIconIndex(row[x]));
}

void drawSampledIcon(GifFrame &frame, int size) {
    constexpr int samples = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int r = 0, g = 0, b = 0, inside = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    Rgb c;
                    if (iconShield(size, x + (sx + 0.5) / samples, y + (sy + 0.5) / samples, c))
                        ++inside, r += c.r, g += c.g, b += c.b;
                }
            if (inside * 2 < samples * samples) {
                frame.pixels.push_back(kTransparent);
                continue;
            }
            frame.pixels.push_back(uint8_t(
                nearest(Rgb{uint8_t(r / inside), uint8_t(g / inside), uint8_t(b / inside)})));
        }
}

} // namespace

GifPicture drawIcon(int size) {
    if (size != 16 && size != 32 && size != 48)
        throw std::invalid_argument("icon sizes are 16, 32 and 48");
    GifFrame frame;
    frame.width = frame.height = size;
    frame.transparentIndex = kTransparent;
    if (size == 16)
        drawSmallIcon(frame);
    else
        drawSampledIcon(frame, size);
    GifPicture picture;
    picture.width = picture.height = size;
    picture.colourTable.assign(kIconColours.begin(), kIconColours.end());
    picture.frames.push_back(std::move(frame));
    return picture;
}

} // namespace rozorav::skin::gen
