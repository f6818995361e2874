// Exits 0 once the window manager of DISPLAY manages new windows: a small
// window mapped here is taken into a frame (its parent is no longer the root
// window). Exits 1 when that has not happened within 30 s, 2 when the display
// cannot be opened. The window manager names itself on the root window before
// its event loop runs; a window mapped in between was seen to stay unmapped
// for good, so the probe asks again each second.
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

int main() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XStoreName(display, probe, "window manager probe");
    XMapWindow(display, probe);
    XFlush(display);
    bool framed = false;
    const auto start = std::chrono::steady_clock::now();
    auto asked = start;
    while (!framed && std::chrono::steady_clock::now() < start + std::chrono::seconds(30)) {
        if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(1)) {
            XUnmapWindow(display, probe);
            XMapWindow(display, probe);
            XFlush(display);
            asked = std::chrono::steady_clock::now();
        }
        Window rootOfTree = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, probe, &rootOfTree, &parent, &children, &count)) {
            if (children != nullptr)
                XFree(children);
            framed = parent != root;
        }
        if (!framed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return framed ? 0 : 1;
}
