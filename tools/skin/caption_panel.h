// The caption-button panel at the title bar's right end, and the buttons' faces.
#pragma once

#include "canvas.h"

namespace rozorav::skin::gen {

enum class CaptionButton { Minimise, Maximise, Close };

constexpr int kButtonWidth = 17;
constexpr int kButtonHeight = 13;
constexpr int kButtonTop = 6;
// Left of each button within the 143 by 25 panel.
constexpr int buttonLeft(CaptionButton button) {
    return 80 + 20 * int(button);
}

Canvas drawCaptionPanel();
// The face at rest: the panel's own pixels under the button, so a resting button is invisible.
Canvas drawNormalFace(CaptionButton button);
// The same face brightened with a soft glow; the white glyph stays as it is.
Canvas drawLitFace(CaptionButton button);

} // namespace rozorav::skin::gen
