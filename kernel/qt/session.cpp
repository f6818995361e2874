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

bool Session::take(ProgramParts parts, std::string *why) {
    if (!programFits(parts, why))
        return false;
    reset();
    startProgramState(parts);
    icons_ = parts.icons;
    keepAlive_ = parts.image;
    return keepUnits(parts, units_, why);
}

void Session::reset() {
    properties_.attach(nullptr);
    window_.reset();
    keepAlive_.reset();
    icons_.clear();
    units_.clear();
    lastDispatchedSize_ = {};
    shutdown_.forget();
    startFiles_.clear();
    dropped_files::clear();
}

Unit *Session::unit(uint32_t id) {
    for (Unit &u : units_)
        if (u.def.id == id)
            return &u;
    return nullptr;
}

void Session::dispatch(uint32_t unitId, int32_t event, int32_t x, int32_t y, int32_t buttons) {
    if (Unit *u = unit(unitId))
        dispatchTo(*u, event, x, y, buttons, jobRunning());
}

int Session::showStartupWindow() {
    window_ = buildMainWindow(units_, icons_,
                              [this](uint32_t unit, int32_t event) { dispatch(unit, event); });
    properties_.attach(window_.get());
    window_->onResized = [this](QSize size) {
        if (size != lastDispatchedSize_) {
            lastDispatchedSize_ = size;
            dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
        }
    };
    // Closing the start-up window ends the message loop.
    window_->onClosed = [] { QApplication::quit(); };
    window_->onEscape = [this] { dispatch(KC_WINDOW_UNIT, KC_EVENT_ESCAPE_PRESSED); };
    // The first sizing: the layout runs before the window is ever seen.
    lastDispatchedSize_ = window_->size();
    dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
    window_->show();
    if (!startFiles_.empty())
        filesDropped(KC_WINDOW_UNIT, std::exchange(startFiles_, {}), QPoint());
    return KC_OK;
}

// The handler runs from the loop, not inside the drop: it may open modal
// boxes, and the program the files came from waits for the drop to end.
void Session::filesDropped(uint32_t unitId, std::vector<std::string> paths, QPoint at) {
    if (!window_)
        return;
    QTimer::singleShot(0, window_.get(), [this, unitId, paths = std::move(paths), at]() mutable {
        if (jobRunning())
            return;
        const Unit *u = unit(unitId);
        const uint32_t target =
            u && u->handlers.count(KC_EVENT_FILES_DROPPED) ? unitId : KC_WINDOW_UNIT;
        dropped_files::hold(std::move(paths));
        dispatch(target, KC_EVENT_FILES_DROPPED, at.x(), at.y(), 0);
        dropped_files::clear();
    });
}

void Session::exitProgram(int code) {
    runShutdown();
    reset();
    endProcess(code);
}

int32_t Session::command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return runCommand(cmd, args, count, result);
}

int32_t Session::readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    return readChecked(properties_, unit(control), window, property, out);
}

int32_t Session::writeProperty(uint32_t window, uint32_t control, int32_t property,
                               const kc_value *value) {
    return writeChecked(properties_, unit(control), window, property, value);
}

} // namespace kcore
