// Builds the main window and its controls from the program's units.
#pragma once

#include "unit.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace kcore {

class MainWindow;

// Runs the handler bound to (unit, event), if any.
using ClickDispatch = std::function<void(uint32_t unit, int32_t event)>;

// Makes the window from units[0] and a widget for every control whose parent
// is made, and sets each unit's widget. Earlier units are drawn above later
// ones; Tab follows the list through the focusable controls. Mouse events of
// every widget go to the event router; a graphic button's click goes to
// `clicked`. The common dialog gets no widget. The icons become the
// application's window icon.
std::unique_ptr<MainWindow> buildMainWindow(std::vector<Unit> &units,
                                            const std::vector<kc_picture> &icons,
                                            ClickDispatch clicked);

// The first frame of a picture; a null image when it has none.
QImage firstFrame(const GifPicture &picture);

} // namespace kcore
