#include "banner.h"

#include "canvas.h"
#include "palette.h"
#include "pixel_font.h"
#include "shield.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace rozorav::skin::gen {
namespace {

constexpr std::string_view kWord = "ROZORAV";
constexpr int kTransparent = 255;

// The banner is shown stretched to the large picture box (432 by 210 at the window's design
// size), so shapes are laid out in that box's units and sampled back onto the pixels.
constexpr double kShownWidth = 432, kShownHeight = 210;
constexpr double kScaleX = kShownWidth / kBannerWidth, kScaleY = kShownHeight / kBannerHeight;

// The ribbon of letters: rows 47 to 56, columns 4 to 125.
constexpr int kBandLeft = 4, kBandTop = 47, kBandWidth = 122, kBandHeight = 10;
constexpr int kLetterTop = kBandTop + 2;
constexpr int kLetterGap = 2;

// The shield, in shown units.
constexpr double kShieldCentreX = kBannerWidth / 2.0;
constexpr double kShieldTop = 10, kShieldBottom = 100; // in pixel rows
constexpr double kShieldShownWidth = 150;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{8, 38, 104};
constexpr Rgb kRim{236, 245, 255};
constexpr Rgb kFieldWhite{222, 237, 255};
constexpr Rgb kFieldBlue{24, 116, 226};
constexpr Rgb kRibbon{10, 46, 118};
constexpr Rgb kRibbonEdge{126, 186, 250};
constexpr Rgb kLetterRest{160, 200, 246};
constexpr Rgb kOrnamentRest{70, 130, 214};

struct Area {
    int left, top, width, height;
    bool contains(int x, int y) const {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

// What one frame of the animation shows.
struct Look {
    bool lit = false;   // letters and ornaments lit, the glint on the shield
    int gleam = -1;     // index of the sweep's position, -1 for none
    bool flash = false; // the whole ribbon lit up
};

// One step of the animation: the area its frame redraws, how long it stays, what it shows.
struct BannerStep {
    Area redrawn;
    int delayCentiseconds;
    Look look;
};

// The sweep: each frame redraws the light's previous and new places; the light sits where two
// successive areas overlap.
constexpr int kSweepSteps = 11;
constexpr std::array<int, kSweepSteps> kSweepLefts{4, 17, 26, 35, 47, 60, 73, 82, 91, 103, 116};
constexpr std::array<int, kSweepSteps> kSweepWidths{22, 18, 18, 22, 22, 22, 18, 18, 22, 22, 10};

std::array<BannerStep, kBannerFrames> bannerSteps() {
    std::array<BannerStep, kBannerFrames> steps{};
    steps[0] = {{0, 0, kBannerWidth, kBannerHeight}, 10, {}};
    steps[1] = {{3, 8, 125, 94}, 10, {true, -1, false}};
    for (int i = 0; i < kSweepSteps; ++i) {
        int gleam = i + 1 < kSweepSteps ? i : -1; // the last step only clears the light
        steps[size_t(2 + i)] = {
            {kSweepLefts[size_t(i)], kBandTop, kSweepWidths[size_t(i)], kBandHeight},
            10,
            {true, gleam, false}};
    }
    const Area band{kBandLeft, kBandTop, kBandWidth, kBandHeight};
    steps[13] = {band, 0, {true, -1, true}};
    steps[14] = {band, 0, {true, -1, false}};
    steps[15] = {band, 0, {true, -1, true}};
    return steps;
}

// Ordered-dither thresholds in 0..1.
double bayer(int x, int y) {
    static constexpr int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

double shownX(double x) {
    return (x - kShieldCentreX) * kScaleX;
}
double shownY(double y) {
    return (y - kShieldTop) * kScaleY;
}

// The hatched ground: a deep blue that lightens towards the shield, dithered into a few shades,
// crossed by fine diagonal lines.
Rgb groundAt(int x, int y) {
    constexpr Rgb dark{6, 52, 128}, light{36, 126, 222};
    double dx = shownX(x + 0.5) / 260, dy = (shownY(y + 0.5) - 80) / 170;
    double halo = std::exp(-(dx * dx + dy * dy) * 2.2);
    double level = std::clamp(0.15 + 0.75 * halo - 0.12 * (y / double(kBannerHeight)), 0.0, 1.0);
    constexpr int shades = 8;
    double scaled = level * shades;
    double shade = std::floor(scaled) + (scaled - std::floor(scaled) > bayer(x, y) ? 1 : 0);
    Rgb c = mix(dark, light, std::min(shade, double(shades)) / shades);
    if ((x + y) % 4 == 0)
        c = lighten(c, 0.13);
    else if ((x + y) % 4 == 2)
        c = darken(c, 0.06);
    return c;
}

// The shield's layers from the outside in, sampled at a point in shown units.
struct ShieldLayers {
    ShieldShape outline{kShieldShownWidth, (kShieldBottom - kShieldTop) * kScaleY};
    ShieldShape rim = outline.inset(4);
    ShieldShape inner = outline.inset(13);
    ShieldShape field = outline.inset(16);
};

// Colour of the shield at a shown point, or nothing outside it.
bool shieldColour(const ShieldLayers &s, double sx, double sy, Rgb &out) {
    if (!s.outline.contains(sx, sy))
        return false;
    double midY = shownY(kBandTop + kBandHeight / 2.0);
    if (!s.rim.contains(sx, sy)) {
        out = kNavy;
    } else if (!s.inner.contains(sx, sy)) {
        // The white rim, a touch cooler towards the bottom.
        out = mix(kRim, Rgb{196, 222, 250}, std::clamp(sy / s.outline.height(), 0.0, 1.0));
    } else if (!s.field.contains(sx, sy)) {
        out = Rgb{18, 86, 190};
    } else {
        bool upper = sy < midY, left = sx < 0;
        bool white = upper == left; // quartered: white top left and bottom right
        double t = std::clamp(sy / s.outline.height(), 0.0, 1.0);
        out =
            white ? mix(kFieldWhite, Rgb{180, 210, 246}, t) : mix(Rgb{54, 146, 244}, kFieldBlue, t);
        // A glassy sheen over the upper part, its lower edge curved.
        double gx = (sx + s.outline.width() * 0.08) / (s.outline.width() * 0.62);
        double gy = sy / (midY * 0.62);
        if (gx * gx + gy * gy < 1.0)
            out = lighten(out, 0.22);
    }
    return true;
}

void drawShield(Canvas &canvas) {
    const ShieldLayers layers;
    constexpr int samples = 4;
    for (int y = 0; y < kBannerHeight; ++y)
        for (int x = 0; x < kBannerWidth; ++x) {
            int r = 0, g = 0, b = 0, inside = 0;
            Rgb first{};
            bool uniform = true;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    Rgb c;
                    double px = shownX(x + (sx + 0.5) / samples);
                    double py = shownY(y + (sy + 0.5) / samples);
                    if (!shieldColour(layers, px, py, c))
                        c = canvas.at(x, y);
                    else
                        ++inside;
                    if (sx == 0 && sy == 0)
                        first = c;
                    uniform = uniform && c == first;
                    r += c.r, g += c.g, b += c.b;
                }
            if (inside == 0)
                continue;
            constexpr int n = samples * samples;
            Rgb avg{uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
            // Edge pixels are rounded to a coarse grid so the blends stay few.
            if (!uniform)
                avg = Rgb{uint8_t(avg.r & ~7), uint8_t(avg.g & ~7), uint8_t(avg.b & ~7)};
            canvas.set(x, y, avg);
        }
}

// A four-pointed glint on the shield's upper left shoulder.
void drawGlint(Canvas &canvas) {
    // Arms are twice as long upright, since the banner is shown stretched sideways.
    const int cx = int(kShieldCentreX - 14), cy = int(kShieldTop) + 7;
    canvas.set(cx, cy, kWhite);
    for (int d = 1; d <= 3; ++d) {
        double t = d == 1 ? 0.85 : d == 2 ? 0.6 : 0.3;
        canvas.set(cx - d, cy, lighten(canvas.at(cx - d, cy), t));
        canvas.set(cx + d, cy, lighten(canvas.at(cx + d, cy), t));
    }
    for (int d = 1; d <= 6; ++d) {
        double t = d <= 2 ? 0.85 : d <= 4 ? 0.6 : 0.3;
        canvas.set(cx, cy - d, lighten(canvas.at(cx, cy - d), t));
        canvas.set(cx, cy + d, lighten(canvas.at(cx, cy + d), t));
    }
}

int wordLeft() {
    return kBandLeft + (kBandWidth - wordWidth(kWord, kLetterGap)) / 2;
}

bool letterInk(int x, int y) {
    int col = x - wordLeft(), row = y - kLetterTop;
    if (col < 0 || row < 0 || col >= wordWidth(kWord, kLetterGap))
        return false;
    int cell = col / (kGlyphWidth + kLetterGap), inCell = col % (kGlyphWidth + kLetterGap);
    return glyphInk(kWord[size_t(cell)], inCell, row);
}

// Small diamonds along the ribbon on both sides of the word.
bool ornamentInk(int x, int y) {
    constexpr int spacing = 8;
    const int wordStart = wordLeft(), wordEnd = wordLeft() + wordWidth(kWord, kLetterGap);
    // Diamond centres step outwards from the word, and stop short of the notched ends.
    int centre;
    if (x < wordStart)
        centre = wordStart - 5 - ((wordStart - 5 - x + 1) / spacing) * spacing;
    else if (x >= wordEnd)
        centre = wordEnd + 4 + ((x - wordEnd - 4 + 1) / spacing) * spacing;
    else
        return false;
    if (centre < kBandLeft + 8 || centre > kBandLeft + kBandWidth - 9)
        return false;
    int dx = std::abs(x - centre), dy = std::abs(2 * y - (2 * kBandTop + kBandHeight - 1));
    return dx + dy / 2 <= 1 && dy <= 3; // rows 50 to 53: a point, two wide rows, a point
}

// The ribbon's ends are cut in a notch, so the ground shows through.
bool onRibbon(int x, int y) {
    int fromEnd = std::min(x - kBandLeft, kBandLeft + kBandWidth - 1 - x);
    if (fromEnd < 0 || y < kBandTop || y >= kBandTop + kBandHeight)
        return false;
    int fromMiddle = int(std::abs(2 * y - (2 * kBandTop + kBandHeight - 1))) / 2; // 0..4
    return fromEnd >= 4 - fromMiddle;
}

// Strength (0..1) of the sweeping light at a pixel of the ribbon: a soft slanted spot that
// fills the overlap of this step's area and the next.
double gleamAt(int step, int x, int y) {
    if (step < 0)
        return 0;
    int from = kSweepLefts[size_t(step) + 1];
    int to = kSweepLefts[size_t(step)] + kSweepWidths[size_t(step)]; // one past the end
    if (x < from || x >= to)
        return 0;
    double centre = (from + to - 1) / 2.0 - (y - (kBandTop + 4.5)) * 0.3;
    double halfWidth = (to - from) / 2.0;
    double strength = std::clamp(1.15 - std::abs(x - centre) / halfWidth, 0.0, 1.0);
    return std::round(strength * 4) / 4; // a few steps keep the colours few
}

void drawRibbon(Canvas &canvas, const Look &look) {
    for (int y = kBandTop; y < kBandTop + kBandHeight; ++y)
        for (int x = kBandLeft; x < kBandLeft + kBandWidth; ++x) {
            if (!onRibbon(x, y))
                continue;
            bool edge = y == kBandTop || y == kBandTop + kBandHeight - 1 || !onRibbon(x - 1, y) ||
                        !onRibbon(x + 1, y);
            double depth = (y - kBandTop) / double(kBandHeight - 1);
            Rgb c = mix(Rgb{20, 66, 150}, kRibbon, depth);
            if (look.flash)
                c = mix(Rgb{96, 176, 255}, Rgb{40, 130, 240}, depth);
            if (edge)
                c = look.flash ? kWhite : kRibbonEdge;
            else if (letterInk(x, y))
                c = look.lit ? kWhite : kLetterRest;
            else if (letterInk(x - 1, y - 1))
                c = look.flash ? Rgb{16, 84, 196} : Rgb{4, 24, 70}; // letter shadow
            else if (ornamentInk(x, y))
                c = look.lit ? Rgb{150, 200, 255} : kOrnamentRest;
            double gleam = gleamAt(look.gleam, x, y);
            // The light brightens the ribbon under the letters, so the letters stay readable.
            if (gleam > 0 && (edge || letterInk(x, y)))
                c = kWhite;
            else if (gleam > 0)
                c = mix(c, Rgb{110, 204, 255}, 0.35 + 0.6 * gleam);
            canvas.set(x, y, c);
        }
    // A soft shadow under the ribbon, outside the animated rows.
    for (int x = kBandLeft + 4; x < kBandLeft + kBandWidth - 4; ++x)
        canvas.set(x, kBandTop + kBandHeight, darken(canvas.at(x, kBandTop + kBandHeight), 0.3));
}

Canvas drawLook(const Look &look) {
    Canvas canvas(kBannerWidth, kBannerHeight);
    for (int y = 0; y < kBannerHeight; ++y)
        for (int x = 0; x < kBannerWidth; ++x)
            canvas.set(x, y, groundAt(x, y));
    drawShield(canvas);
    if (look.lit)
        drawGlint(canvas);
    drawRibbon(canvas, look);
    return canvas;
}

// The frame's pixels: what changed since the previous picture, the rest transparent.
GifFrame frameOf(const BannerStep &step, const Canvas &previous, const Canvas &current,
                 Palette &palette, bool first) {
    GifFrame frame;
    frame.left = step.redrawn.left;
    frame.top = step.redrawn.top;
    frame.width = step.redrawn.width;
    frame.height = step.redrawn.height;
    frame.delay = step.delayCentiseconds;
    frame.disposal = 1;
    frame.transparentIndex = kTransparent;
    for (int y = 0; y < current.height(); ++y)
        for (int x = 0; x < current.width(); ++x) {
            bool changed = first || current.at(x, y) != previous.at(x, y);
            if (!step.redrawn.contains(x, y)) {
                if (changed)
                    throw std::logic_error("banner frame changes pixels outside its area");
                continue;
            }
            frame.pixels.push_back(changed ? palette.indexOf(current.at(x, y)) : kTransparent);
        }
    return frame;
}

} // namespace

GifPicture drawBanner() {
    GifPicture picture;
    picture.width = kBannerWidth;
    picture.height = kBannerHeight;
    picture.backgroundIndex = kTransparent;
    picture.loopForever = true;
    Palette palette(kTransparent); // index 255 is kept for transparency
    // The loop ends where it starts, so frame 1 is drawn over the last frame's picture.
    const auto steps = bannerSteps();
    std::vector<Canvas> looks;
    for (const BannerStep &step : steps)
        looks.push_back(drawLook(step.look));
    reduceColours(looks, kTransparent);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Canvas &previous = looks[i == 0 ? steps.size() - 1 : i - 1];
        picture.frames.push_back(frameOf(steps[i], previous, looks[i], palette, i == 0));
    }
    picture.colourTable = palette.table(256);
    return picture;
}

} // namespace rozorav::skin::gen
