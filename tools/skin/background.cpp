/*
 * Draws the 3 by 1200 background strip. Rows 0 to 31 are the solid top band, rows 32 to 288 blend
 * through four colour stops, and the rest stays the flat colour the canvas was filled with. The
 * blend is quantised into shades four rows apart, and each pixel takes the shade below or above by
 * ordered dither.
 */
#include "background.h"

#include <array>
#include <cmath>

namespace rozorav::skin::gen {
namespace {

constexpr Rgb kTopBand{18, 98, 138};
constexpr Rgb kFlat{202, 233, 248};
constexpr int kBlendFirstRow = 32;
constexpr int kFlatFirstRow = 289;
constexpr int kRowsPerShade = 4; // the blend is drawn in shades 4 rows apart, dithered between

struct Stop {
    int row;
    Rgb colour;
};
constexpr std::array<Stop, 4> kStops{{
    {kBlendFirstRow, kTopBand},
    {140, {27, 147, 207}},
    {240, {116, 197, 237}},
    {kFlatFirstRow, kFlat},
}};

// Interpolates linearly within the first stop pair whose upper row is at or past row. Row 86 lies
// between 32 and 140, so t = 54/108 = 0.5; any row past 289 gives kFlat.
Rgb blendAt(double row) {
    for (size_t i = 1; i < kStops.size(); ++i)
        if (row <= kStops[i].row)
            return mix(kStops[i - 1].colour, kStops[i].colour,
                       (row - kStops[i - 1].row) / double(kStops[i].row - kStops[i - 1].row));
    return kFlat;
}

// Ordered-dither thresholds; the strip is 3 wide, so columns 0 to 2 are used.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

} // namespace

Canvas drawBackgroundStrip() {
    Canvas strip(3, 1200, kFlat);
    strip.fillRect(0, 0, 3, kBlendFirstRow, kTopBand);
    for (int y = kBlendFirstRow; y < kFlatFirstRow; ++y) {
        // For y = 38, shade is 1.5. At x = 0 the threshold is (3 + 0.5)/16 ≈ 0.22, so chosen is 2
        // and the colour is blendAt(40). At x = 1 the threshold is ≈ 0.72, so chosen is 1 and the
        // colour is blendAt(36).
        double shade = double(y - kBlendFirstRow) / kRowsPerShade;
        double whole = std::floor(shade);
        for (int x = 0; x < 3; ++x) {
            double threshold = (kBayer[y % 4][x] + 0.5) / 16.0;
            double chosen = whole + (shade - whole > threshold ? 1 : 0);
            strip.set(x, y, blendAt(kBlendFirstRow + chosen * kRowsPerShade));
        }
    }
    return strip;
}

} // namespace rozorav::skin::gen
