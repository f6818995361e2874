#include "kernel/qt/session.h"

#include "kernel/core/call_checks.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/dropped_files.h"
#include "kernel/core/session_rules.h"
#include "kernel/qt/background_job.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/window_builder.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace kcore {
Session &Session::get() {
    static Session session;
    return session;
}

void Session::reset() {
    properties_.attach(nullptr);
    window_.reset();
    forgetProgram();
}

int32_t Session::showStartupWindow() {
    window_ = buildMainWindow(units_, icons_,
                              [this](uint32_t unit, int32_t event) { dispatch(unit, event); });
    properties_.attach(window_.get());
    window_->onResized = [this](QSize size) { sized(size.width(), size.height()); };
    // Closing the start-up window ends the message loop.
    window_->onClosed = [] { QApplication::quit(); };
    window_->onEscape = [this] { dispatch(KC_WINDOW_UNIT, KC_EVENT_ESCAPE_PRESSED); };
    // The first sizing: the layout runs before the window is ever seen.
    sized(window_->width(), window_->height(), true);
    window_->show();
    if (auto files = takeStartFiles(); !files.empty())
        filesDropped(KC_WINDOW_UNIT, std::move(files), QPoint());
    return KC_OK;
}

// The handler runs from the loop, not inside the drop: it may open modal
// boxes, and the program the files came from waits for the drop to end.
void Session::filesDropped(uint32_t unitId, std::vector<std::string> paths, QPoint at) {
    if (!window_)
        return;
    QTimer::singleShot(0, window_.get(), [this, unitId, paths = std::move(paths), at]() mutable {
        deliverDrop(unitId, std::move(paths), at.x(), at.y());
    });
}

Toolkit &moduleToolkit() {
    return Session::get();
}

} // namespace kcore
