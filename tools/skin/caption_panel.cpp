#include "caption_panel.h"

#include "frame_pieces.h"

#include <algorithm>
#include <cmath>

namespace rozorav::skin::gen {
namespace {

constexpr int kPanelWidth = 143;
constexpr int kPanelHeight = 25;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kFaceBorder{0, 82, 196};
constexpr Rgb kFaceTop{64, 150, 250};
constexpr Rgb kFaceBottom{18, 104, 222};
constexpr Rgb kGlyphShadow{0, 64, 160};

bool isCorner(int x, int y) {
    bool edgeX = x == 0 || x == kButtonWidth - 1;
    bool edgeY = y == 0 || y == kButtonHeight - 1;
    return edgeX && edgeY;
}

// How much of the white glyph covers a pixel of a 17 by 13 face: 0 none, 1 solid.
double glyphCoverage(CaptionButton button, int x, int y) {
    switch (button) {
    case CaptionButton::Minimise:
        return x >= 5 && x <= 11 && y >= 8 && y <= 9 ? 1.0 : 0.0;
    case CaptionButton::Maximise: {
        bool inBox = x >= 4 && x <= 12 && y >= 3 && y <= 9;
        bool hollow = x >= 5 && x <= 11 && y >= 5 && y <= 8;
        return inBox && !hollow ? 1.0 : 0.0;
    }
    case CaptionButton::Close: {
        auto onCross = [](int px, int py) {
            int dx = px - 5, dy = py - 3;
            return dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6 && (dx == dy || dx + dy == 6);
        };
        if (onCross(x, y))
            return 1.0;
        // Half-covered side pixels thicken the one-pixel strokes.
        return (onCross(x - 1, y) || onCross(x + 1, y)) ? 0.45 : 0.0;
    }
    }
    return 0.0;
}

// One button face drawn over the panel background at its place.
void drawFace(Canvas &panel, CaptionButton button) {
    int left = buttonLeft(button);
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            if (isCorner(x, y))
                continue; // rounded corners show the bar behind
            bool border = x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1;
            Rgb face = mix(kFaceTop, kFaceBottom, (y - 1) / double(kButtonHeight - 3));
            if (y == 1)
                face = lighten(kFaceTop, 0.35); // a thin gloss line under the top border
            Rgb c = border ? kFaceBorder : face;
            double glyph = glyphCoverage(button, x, y);
            if (glyph > 0)
                c = mix(c, kWhite, glyph);
            else if (!border && glyphCoverage(button, x - 1, y - 1) == 1.0)
                c = mix(face, kGlyphShadow, 0.6); // a soft drop shadow lifts the glyph
            panel.set(left + x, kButtonTop + y, c);
        }
}

// Small light squares that fade in from the panel's left towards the buttons.
void drawSquares(Canvas &panel) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 17; ++col) {
            int x = 4 + col * 4 + (row % 2) * 2;
            int y = 5 + row * 4;
            double strength = std::clamp(col / 16.0, 0.0, 1.0);
            strength = 0.12 + 0.5 * strength * strength;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    panel.set(x + dx, y + dy, lighten(panel.at(x + dx, y + dy), strength));
        }
}

// Channel by channel the lighter of two colours, so lighting never darkens the gloss.
Rgb brighterOf(Rgb a, Rgb b) {
    return {std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b)};
}

} // namespace

Canvas drawCaptionPanel() {
    Canvas panel(kPanelWidth, kPanelHeight);
    for (int y = 0; y < kPanelHeight; ++y)
        panel.fillRect(0, y, kPanelWidth, 1, titleRowColour(y));
    drawSquares(panel);
    for (CaptionButton b : {CaptionButton::Minimise, CaptionButton::Maximise, CaptionButton::Close})
        drawFace(panel, b);
    return panel;
}

Canvas drawNormalFace(CaptionButton button) {
    return drawCaptionPanel().crop(buttonLeft(button), kButtonTop, kButtonWidth, kButtonHeight);
}

Canvas drawLitFace(CaptionButton button) {
    Canvas face = drawNormalFace(button);
    const double cx = (kButtonWidth - 1) / 2.0, cy = (kButtonHeight - 1) / 2.0;
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            Rgb c = face.at(x, y);
            if (c == kWhite)
                continue; // the glyph keeps its white
            bool border = x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1;
            double nx = (x - cx) / (cx + 1), ny = (y - cy) / (cy + 1);
            double centre = std::max(0.0, 1.0 - (nx * nx + ny * ny));
            if (isCorner(x, y))
                c = lighten(c, 0.3); // the glow spills past the rounded corners
            else if (border)
                c = mix(c, Rgb{170, 228, 255}, 0.75); // a bright rim
            else
                c = brighterOf(c, mix(c, Rgb{96, 186, 255}, 0.3 + 0.4 * centre)); // clearer blue
            face.set(x, y, c);
        }
    return face;
}

} // namespace rozorav::skin::gen
