/*
 * Handles the window's caption buttons and the hover colours of the two action labels by writing
 * window and label properties through the kernel. The window's design size is 440 by 303.
 */
#include "handlers.h"
#include "kernel_calls.h"
#include "texts.h"
#include "units.h"

namespace rozorav {
namespace {

constexpr int kDesignWidth = 440;
constexpr int kDesignHeight = 303;

void setLabelColour(uint32_t label, int red, int green, int blue) {
    kernel::writeInteger(label, KC_PROP_BACK_COLOUR, kernel::colour(red, green, blue));
}

void highlight(uint32_t label) { setLabelColour(label, 236, 236, 236); }

} // namespace

// In Chinese the labels keep the captions they already have; any other language replaces both with
// the path-step texts in that language.
void speakWindowLanguage() {
    if (windowLanguageInUse() == Language::chinese)
        return;
    kernel::writeText(unit::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
    kernel::writeText(unit::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
}

extern "C" void onMinimise(int32_t, int32_t, int32_t) {
    kernel::writeInteger(unit::window, KC_PROP_WINDOW_STATE, KC_STATE_MINIMISED);
}

// Decides by the width alone: any width but the design width restores first.
extern "C" void onToggleMaximise(int32_t, int32_t, int32_t) {
    if (kernel::readInteger(unit::window, KC_PROP_WIDTH) != kDesignWidth) {
        kernel::writeInteger(unit::window, KC_PROP_WIDTH, kDesignWidth);
        kernel::writeInteger(unit::window, KC_PROP_HEIGHT, kDesignHeight);
        kernel::writeInteger(unit::window, KC_PROP_WINDOW_STATE, KC_STATE_NORMAL);
    } else {
        kernel::writeInteger(unit::window, KC_PROP_WINDOW_STATE, KC_STATE_MAXIMISED);
    }
}

extern "C" void onClose(int32_t, int32_t, int32_t) { kernel::closeWindow(KC_MAIN_WINDOW); }

extern "C" void onRandomSize(int32_t, int32_t, int32_t) {
    kernel::seedRandom();
    kernel::writeInteger(unit::window, KC_PROP_WIDTH, kernel::randomInteger(400, 600));
    kernel::writeInteger(unit::window, KC_PROP_HEIGHT, kernel::randomInteger(200, 400));
}

// Returns both labels to their resting colour after either one was lit by highlight().
extern "C" void onRestLabels(int32_t, int32_t, int32_t) {
    setLabelColour(unit::label1, 187, 232, 234);
    setLabelColour(unit::label2, 187, 232, 234);
}

extern "C" void onHighlightLabel1(int32_t, int32_t, int32_t) { highlight(unit::label1); }
extern "C" void onHighlightLabel2(int32_t, int32_t, int32_t) { highlight(unit::label2); }

} // namespace rozorav
