// Builds the main window and its controls from the program's units.
#pragma once

#include "kernel/qt/unit.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace kcore {

class MainWindow;

// Runs the handler bound to (unit, event), if any.
using ClickDispatch = std::function<void(uint32_t unit, int32_t event)>;

// Makes the window from units[0] and a widget for every control whose parent
// is made, and sets each unit's widget. The window stands where it was last
// closed when a screen still shows that place, else at its designed place.
// Earlier units are drawn above later ones. Tab goes through the edit boxes,
// then the labels bound to a click, each from left to right; Enter or Space
// on such a label goes to `clicked` as its left-button release. An edit box
// written secret (KC_PROP_SECRET) hides its content behind an eye. Mouse events of every widget
// go to the event router; a graphic button's click goes to `clicked`. The
// common dialog gets no widget. The icons become the application's window icon.
std::unique_ptr<MainWindow> buildMainWindow(std::vector<Unit> &units,
                                            const std::vector<kc_picture> &icons,
                                            ClickDispatch clicked);

// The first frame of a picture; a null image when it has none.
QImage firstFrame(const GifPicture &picture);

} // namespace kcore
