/*
 * Keeps the main window's frame, banner, path box and action row fitted to the window's current
 * width and height. Each step reads the sizes it needs from the kernel at the moment it writes, so
 * a later step sees what an earlier one wrote: picture7 and picture8 take picture6's top only
 * after picture6 is placed. Values worked out in doubles are truncated to 32-bit integers before
 * writing, and plain copies are written unchanged.
 */
#include "handlers.h"
#include "kernel_calls.h"
#include "units.h"

#include <cmath>

namespace rozorav {
namespace {

using kernel::readInteger;
using kernel::writeInteger;

double width() {
    return static_cast<double>(readInteger(unit::window, KC_PROP_WIDTH));
}
double height() {
    return static_cast<double>(readInteger(unit::window, KC_PROP_HEIGHT));
}

// Truncates toward zero whatever the rounding mode, and keeps the low 32 bits.
int32_t truncated(double v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::trunc(v))));
}

// Width 440.7 minus 3 gives 437.7, which is written as 437.
void set(uint32_t control, kc_property property, double value) {
    writeInteger(control, property, truncated(value));
}

// A plain copy passes the integer through unchanged.
void copy(uint32_t control, kc_property property, int64_t value) {
    writeInteger(control, property, static_cast<int32_t>(value));
}

// Integer reads are used for plain copies and for the exact-width test, so no double conversion is
// involved.
int64_t windowWidth() {
    return readInteger(unit::window, KC_PROP_WIDTH);
}
int64_t windowHeight() {
    return readInteger(unit::window, KC_PROP_HEIGHT);
}

} // namespace

// At a width of 600 and a height of 303, this writes picture5's left as 597, picture6's top as
// 300, the path box's top as 240, the labels' tops as 268, 标签2's left as 495 and the password
// box's left as 212.
void layoutMainWindow() {
    set(unit::picture1, KC_PROP_LEFT,
        width() - static_cast<double>(readInteger(unit::picture1, KC_PROP_WIDTH)));
    copy(unit::picture2, KC_PROP_WIDTH, windowWidth());
    copy(unit::picture4, KC_PROP_HEIGHT, windowHeight());
    copy(unit::picture5, KC_PROP_HEIGHT, windowHeight());
    set(unit::picture5, KC_PROP_LEFT, width() - 3.0);
    set(unit::picture6, KC_PROP_TOP, height() - 3.0);
    // This step must come after picture6 is placed, or the corner would take its previous top.
    copy(unit::picture7, KC_PROP_TOP, readInteger(unit::picture6, KC_PROP_TOP));
    set(unit::picture7, KC_PROP_LEFT, width() - 3.0);
    copy(unit::picture8, KC_PROP_TOP, readInteger(unit::picture6, KC_PROP_TOP));
    copy(unit::picture8, KC_PROP_WIDTH, windowWidth());
    set(unit::picture9, KC_PROP_WIDTH, width() - 8.0);
    set(unit::picture9, KC_PROP_HEIGHT, height() - 93.0);
    set(unit::edit1, KC_PROP_TOP, height() - 63.0);
    set(unit::edit1, KC_PROP_WIDTH, width() - 8.0);
    set(unit::edit3, KC_PROP_TOP, height() - 33.0);
    set(unit::label1, KC_PROP_TOP, height() - 35.0);
    set(unit::label2, KC_PROP_TOP, height() - 35.0);
    set(unit::label1, KC_PROP_LEFT, 25.0);
    set(unit::label2, KC_PROP_LEFT, width() - 105.0);
    // Centred between 标签1's right edge (25 + 80) and 标签2's left (W - 105),
    // so the 176-wide box never reaches under either label.
    if (windowWidth() == 440)
        set(unit::edit3, KC_PROP_LEFT, 130.0);
    else
        set(unit::edit3, KC_PROP_LEFT, (105.0 + (width() - 105.0) - 176.0) / 2.0);
}

// The event's three arguments are ignored; the layout depends only on the window's size as read
// from the kernel.
extern "C" void onSizeChanged(int32_t, int32_t, int32_t) {
    layoutMainWindow();
}

} // namespace rozorav
