// Exits 0 when no client of the display (DISPLAY) holds the pointer or the
// keyboard grabbed, 1 when the pointer is, 3 when the keyboard is, 2 when the
// display cannot be opened. While a grab is held, a click or a key goes to
// the grabbing client, not to the window under the pointer or with the focus:
// the end-to-end tests wait for this before each click and key. Closing a
// file dialog, Qt or the window manager holds one for a moment, longer under
// load.
#include <X11/Xlib.h>

int main() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    const Window root = DefaultRootWindow(display);
    const int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None,
                                     None, CurrentTime);
    if (pointer == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    const int keyboard =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    if (pointer != GrabSuccess)
        return 1;
    return keyboard == GrabSuccess ? 0 : 3;
}
