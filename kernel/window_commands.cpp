// The commands that act on the window: message boxes, the common dialog,
// closing, and the colours the program paints with.
#include "command_bodies.h"
#include "controls.h"
#include "dialogs.h"
#include "kc_values.h"
#include "session.h"

namespace kcore::commands {

using rozorav::values::integer;

// Optional argument 1 selects the offer-to-open box, which also takes text 2; anything else shows
// a plain message. The result is always 1.
int32_t messageBox(const Args &args, kc_value *result) {
    if (args.optionalInteger(1) == KC_BOX_OFFER_OPEN)
        offerToOpen(Session::get().window(), args.text(0), args.text(2));
    else
        showMessage(Session::get().window(), args.text(0));
    *result = integer(1);
    return KC_OK;
}

int32_t colour(const Args &args, kc_value *result) {
    auto part = [&](uint32_t i) { return static_cast<uint32_t>(args.integer(i)); };
    *result = integer(part(0) | (part(1) << 8) | (part(2) << 16));
    return KC_OK;
}

int32_t showDialog(const Args &args, kc_value *result) {
    Unit *dialog = Session::get().unit(args.control(0));
    *result = integer(chooseFile(Session::get().window(), *dialog) ? 1 : 0);
    return KC_OK;
}

int32_t closeWindow(const Args &, kc_value *result) {
    // With no window there is nothing to close; the result is 1 either way.
    if (MainWindow *window = Session::get().window())
        window->close();
    *result = integer(1);
    return KC_OK;
}

} // namespace kcore::commands
