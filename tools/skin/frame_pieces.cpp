/*
 * Builds the frame's small RGB pieces from fixed blues: the corners and edges through fromRows,
 * and the title bar from the 25-entry kTitleRows table. drawTitleFill repeats that table in both
 * of its columns, and drawTitleLeftEnd's inner column reads it too, so the left end meets the
 * fill.
 */
#include "frame_pieces.h"

#include <array>
#include <initializer_list>
#include <stdexcept>

namespace rozorav::skin::gen {
namespace {

// The outer line faces away from the window; the lighter blues lie inside it.
constexpr Rgb kOuterLine{25, 99, 191};
constexpr Rgb kEdgeMid{82, 156, 248};
constexpr Rgb kEdgeInner{70, 144, 236};

constexpr std::array<Rgb, 25> kTitleRows{{
    {0, 131, 255},   {156, 230, 255}, {113, 187, 255}, {111, 185, 255}, {109, 183, 255},
    {107, 181, 255}, {105, 179, 255}, {103, 177, 255}, {102, 176, 255}, {101, 175, 255},
    {100, 174, 255}, {98, 172, 255},  {107, 181, 255}, {60, 134, 226},  {68, 142, 234},
    {68, 142, 234},  {71, 145, 237},  {74, 148, 240},  {76, 150, 242},  {78, 152, 244},
    {80, 154, 246},  {84, 158, 250},  {92, 166, 255},  {130, 204, 255}, {60, 134, 226},
}};

// Each inner list becomes one row, filled left to right; the canvas height is the number of rows
// given.
Canvas fromRows(int width, std::initializer_list<std::initializer_list<Rgb>> rows) {
    Canvas out(width, int(rows.size()));
    int y = 0;
    for (const auto &row : rows) {
        int x = 0;
        for (Rgb c : row)
            out.set(x++, y, c);
        ++y;
    }
    return out;
}

} // namespace

// Rows outside 0 to 24 throw std::out_of_range instead of reading past the table.
Rgb titleRowColour(int row) {
    if (row < 0 || row >= int(kTitleRows.size()))
        throw std::out_of_range("title bar row");
    return kTitleRows[size_t(row)];
}

Canvas drawBottomRightCorner() {
    return fromRows(3, {{kEdgeInner, kEdgeMid, kOuterLine},
                        {kEdgeMid, kEdgeMid, kOuterLine},
                        {kOuterLine, kOuterLine, kOuterLine}});
}

Canvas drawBottomLeftCorner() {
    return fromRows(3, {{kOuterLine, kEdgeMid, kEdgeInner},
                        {kOuterLine, kEdgeMid, kEdgeMid},
                        {kOuterLine, kOuterLine, kOuterLine}});
}

Canvas drawLeftEdge() {
    return fromRows(3, {{{0, 113, 232}, {96, 170, 252}, {120, 194, 254}}});
}

Canvas drawBottomEdge() {
    // The colours run inner, mid, then outer from top to bottom, in the same order as the corners'
    // column next to this edge.
    return fromRows(1, {{kEdgeInner}, {kEdgeMid}, {kOuterLine}});
}

Canvas drawRightEdge() {
    const Rgb outer{0, 107, 218};
    return fromRows(3, {{kEdgeMid, kEdgeInner, outer}, {kEdgeMid, kEdgeInner, outer}});
}

Canvas drawTitleFill() {
    Canvas out(2, 25);
    for (int y = 0; y < 25; ++y)
        out.fillRect(0, y, 2, 1, titleRowColour(y));
    return out;
}

Canvas drawTitleLeftEnd() {
    Canvas out(3, 25);
    const Rgb bright{0, 132, 255};
    // In the outer column, the blend factor (y - 12) / 12 runs from 0 at row 12 to 1 at row 24,
    // giving 0.5 at row 18.
    for (int y = 0; y < 25; ++y) {
        // Outer column: the bar's bright blue, darkening over the lower half.
        out.set(0, y, y <= 12 ? bright : mix(bright, Rgb{0, 114, 234}, (y - 12) / 12.0));
        // Middle column: the highlight of the upper half, then the lower half's blue.
        Rgb middle = bright;
        // Rows 1 to 11 blend with factor (y - 1) / 10, which is 0 at row 1 and 1 at row 11; row 0
        // keeps the bright blue.
        if (y >= 1 && y <= 11)
            middle = mix(Rgb{158, 232, 255}, Rgb{128, 220, 255}, (y - 1) / 10.0);
        else if (y == 12)
            middle = Rgb{132, 226, 255};
        else if (y >= 13)
            middle = Rgb{100, 174, 255};
        out.set(1, y, middle);
        // Inner column runs into the fill; its last two rows round off the corner.
        Rgb inner =
            y <= 22 ? titleRowColour(y) : (y == 23 ? Rgb{115, 189, 255} : Rgb{126, 200, 255});
        out.set(2, y, inner);
    }
    return out;
}

} // namespace rozorav::skin::gen
