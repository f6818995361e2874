/*
 * Keeps one loaded program for the whole process and runs its window. Session::take copies the
 * program's units, binding each event to a handler found in the image, and keeps the image alive
 * for the pictures that point into it. showStartupWindow must come after take: it builds the
 * window from those units, wires resizing, closing and dropped files back to dispatch, and runs
 * the first size-changed handler. dispatch finds a handler by unit id and event. Property reads
 * and writes are checked against the property's rule before they reach the window. reset forgets
 * all of this.
 */
#include "session.h"

#include "background_job.h"
#include "call_checks.h"
#include "command_table.h"
#include "controls.h"
#include "dropped_files.h"
#include "window_builder.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

namespace kcore {
namespace {

// A null text becomes an empty string.
std::string copyText(const char *s) {
    return s ? std::string(s) : std::string();
}

// A unit as the session keeps it: its texts copied, its events bound to
// the program's handlers. False when a binding names no handler.
bool makeUnit(const kc_unit &def, const std::map<uint32_t, kc_event_handler> &handlers, Unit *u) {
    u->def = def;
    u->name = copyText(def.name);
    u->text = copyText(def.text);
    // After this no pointer into the program image is left in the copy; name and text are read
    // from the strings above instead.
    u->def.name = nullptr; // use the copies above
    u->def.text = nullptr;
    u->geometry = QRect(def.left, def.top, def.width, def.height);
    u->backColour = def.back_colour;
    // Two bindings for the same event leave the later one in place, since the map entry is
    // overwritten.
    for (uint32_t b = 0; b < def.binding_count; ++b) {
        auto h = handlers.find(def.bindings[b].handler_offset);
        if (h == handlers.end())
            return false;
        u->handlers[def.bindings[b].event] = h->second;
    }
    u->def.bindings = nullptr;
    return true;
}

} // namespace

// A function-local static: made on the first call and shared by every later one.
Session &Session::get() {
    static Session session;
    return session;
}

bool Session::take(ProgramParts parts, std::string *why) {
    if (!parts.services || parts.units.empty() || parts.units[0].type != KC_TYPE_WINDOW) {
        *why = "the program image is incomplete";
        return false;
    }
    // Clears any earlier program before anything is filled in, so a second take starts from
    // nothing.
    reset();
    *parts.services = slotsNamed(parts.serviceSlots, serviceTable());
    // The image stores no program-wide slots: they start empty.
    if (parts.state)
        std::memset(parts.state, 0, parts.stateBytes);
    icons_ = parts.icons;
    // Held so the pictures moved in below, which point into the image, stay valid while the units
    // live.
    keepAlive_ = parts.image;
    for (size_t i = 0; i < parts.units.size(); ++i) {
        Unit u;
        if (!makeUnit(parts.units[i], parts.handlers, &u)) {
            *why = "an event is bound to a handler the program does not have";
            return false;
        }
        // Pictures match units by index; a shorter list leaves the later units with no picture.
        if (i < parts.pictures.size())
            u.picture = std::move(parts.pictures[i]);
        if (i < parts.litPictures.size())
            u.litPicture = std::move(parts.litPictures[i]);
        units_.push_back(std::move(u));
    }
    return true;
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
    Unit *u = unit(unitId);
    // An unknown unit id is ignored.
    if (!u)
        return;
    // A click on an action label would start a second command inside the first.
    if (jobRunning() && u->def.type == KC_TYPE_LABEL &&
        (event == KC_EVENT_CLICKED || event == KC_EVENT_LEFT_RELEASED ||
         event == KC_EVENT_DOUBLE_CLICK))
        return;
    auto h = u->handlers.find(event);
    // An event with no binding, or one bound to an empty handler, runs nothing.
    if (h != u->handlers.end() && h->second)
        h->second(x, y, buttons);
}

int Session::showStartupWindow() {
    // This dispatch passes only unit and event, so those handlers see x, y and buttons as 0.
    window_ = buildMainWindow(units_, icons_,
                              [this](uint32_t unit, int32_t event) { dispatch(unit, event); });
    properties_.attach(window_.get());
    window_->onResized = [this](QSize size) {
        // Only a real change reaches the program: two resizes in a row to 400 by 300 give one
        // size-changed event.
        if (size != lastDispatchedSize_) {
            lastDispatchedSize_ = size;
            dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
        }
    };
    // Closing the start-up window ends the message loop.
    window_->onClosed = [] { QApplication::quit(); };
    // The first sizing: the layout runs before the window is ever seen.
    lastDispatchedSize_ = window_->size();
    // lastDispatchedSize_ is set first, so an onResized that show() causes with the same size does
    // not run the handler a second time.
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
        // A drop that arrives while a job runs is dropped, not queued.
        if (jobRunning())
            return;
        const Unit *u = unit(unitId);
        const uint32_t target =
            u && u->handlers.count(KC_EVENT_FILES_DROPPED) ? unitId : KC_WINDOW_UNIT;
        // The paths are held only while the handler runs.
        dropped_files::hold(std::move(paths));
        dispatch(target, KC_EVENT_FILES_DROPPED, at.x(), at.y(), 0);
        dropped_files::clear();
    });
}

void Session::exitProgram(int code) {
    // The shutdown routine runs while the window and units still exist; only then is everything
    // forgotten and the process ended.
    runShutdown();
    reset();
    endProcess(code);
}

int32_t Session::command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return runCommand(cmd, args, count, result);
}

int32_t Session::readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    Unit *u = unit(control);
    const auto rule = propertyRule(property);
    // Only the main window is known; the control must be a unit id, the property must have a rule,
    // and out must not be null.
    if (window != KC_MAIN_WINDOW || !u || !out || !rule)
        return KC_BAD_CALL;
    return properties_.read(*u, property, out);
}

int32_t Session::writeProperty(uint32_t window, uint32_t control, int32_t property,
                               const kc_value *value) {
    Unit *u = unit(control);
    const auto rule = propertyRule(property);
    // The same checks as a read, plus the value must fit the property's rule.
    if (window != KC_MAIN_WINDOW || !u || !value || !rule || !valueFits(*rule, *value))
        return KC_BAD_CALL;
    if (rule->text)
        return properties_.writeText(*u, property,
                                     value->tag == KC_TEXT && value->as.text ? value->as.text : "");
    // The integer is narrowed to 32 bits.
    return properties_.writeInteger(*u, property, static_cast<int32_t>(value->as.integer));
}

} // namespace kcore
