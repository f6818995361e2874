// The commands that act on the window: message boxes, the common dialog,
// closing, and the colours the program paints with.
#include "kc_values.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/kernel_session.h"

namespace kcore::commands {

using rozorav::values::integer;

// Argument 1 picks the box and may be left out, giving a plain message; any other kind also shows
// a plain one. Argument 2 is the path or the choice text. The result is 2 only when the offered
// choice was taken, else 1.
int32_t messageBox(const Args &args, kc_value *result) {
    bool choiceTaken = false;
    switch (args.optionalInteger(1).value_or(KC_BOX_PLAIN)) {
    case KC_BOX_OFFER_OPEN:
        session::offerToOpen(args.text(0), args.text(2));
        break;
    case KC_BOX_OFFER_CHOICE:
        choiceTaken = session::offerChoice(args.text(0), args.text(2));
        break;
    default:
        session::showMessage(args.text(0));
        break;
    }
    *result = integer(choiceTaken ? 2 : 1);
    return KC_OK;
}

int32_t colour(const Args &args, kc_value *result) {
    // Arguments 0, 1 and 2 become the low, middle and high bytes, 0x00BBGGRR as in
    // window_policy.h: 255, 128, 0 gives 0x000080FF.
    auto part = [&](uint32_t i) { return static_cast<uint32_t>(args.integer(i)); };
    *result = integer(part(0) | (part(1) << 8) | (part(2) << 16));
    return KC_OK;
}

int32_t showDialog(const Args &args, kc_value *result) {
    *result = integer(session::chooseFile(args.control(0)) ? 1 : 0);
    return KC_OK;
}

int32_t closeWindow(const Args &, kc_value *result) {
    session::closeWindow();
    *result = integer(1);
    return KC_OK;
}

} // namespace kcore::commands
