// What both kernels' sessions do alike with a program: checking and taking it
// over, keeping its units, the one dispatch rule, and the checks before a
// property is read or written. Templates over each kernel's own Unit (a
// UnitCore) and Properties.
#pragma once

#include "kernel/core/call_checks.h"
#include "kernel/core/image_loader.h"
#include "kernel/core/kept_properties.h"
#include "kernel/core/kernel_session.h"

#include <cstring>
#include <string>
#include <vector>

namespace kcore {

// False with a reason when the parts cannot make a program's window.
inline bool programFits(const ProgramParts &parts, std::string *why) {
    if (!parts.services || parts.units.empty() || parts.units[0].type != KC_TYPE_WINDOW) {
        *why = "the program image is incomplete";
        return false;
    }
    return true;
}

// Fills the service slots the program's routines name; the program-wide
// slots start empty, as the image stores none.
inline void startProgramState(const ProgramParts &parts) {
    *parts.services = slotsNamed(parts.serviceSlots, serviceTable());
    if (parts.state)
        std::memset(parts.state, 0, parts.stateBytes);
}

// The units as the session keeps them: texts copied, events bound to the
// program's handlers, pictures moved in. False when a binding names no handler.
template <class U> bool keepUnits(ProgramParts &parts, std::vector<U> &units, std::string *why) {
    for (size_t i = 0; i < parts.units.size(); ++i) {
        const kc_unit &def = parts.units[i];
        U u;
        u.def = def;
        u.name = def.name ? std::string(def.name) : std::string();
        u.text = def.text ? std::string(def.text) : std::string();
        u.def.name = nullptr; // use the copies above
        u.def.text = nullptr;
        u.geometry = {def.left, def.top, def.width, def.height};
        u.backColour = def.back_colour;
        for (uint32_t b = 0; b < def.binding_count; ++b) {
            auto h = parts.handlers.find(def.bindings[b].handler_offset);
            if (h == parts.handlers.end()) {
                *why = "an event is bound to a handler the program does not have";
                return false;
            }
            u.handlers[def.bindings[b].event] = h->second;
        }
        u.def.bindings = nullptr;
        if (i < parts.pictures.size())
            u.picture = std::move(parts.pictures[i]);
        if (i < parts.litPictures.size())
            u.litPicture = std::move(parts.litPictures[i]);
        units.push_back(std::move(u));
    }
    return true;
}

// Runs the handler `u` binds to `event`, if any. A click on an action label,
// or a key that moves the two-click flows, while work runs would act inside
// the running command: ignored.
template <class U>
void dispatchTo(const U &u, int32_t event, int32_t x, int32_t y, int32_t buttons, bool working) {
    if (working && u.def.type == KC_TYPE_LABEL &&
        (event == KC_EVENT_CLICKED || event == KC_EVENT_LEFT_RELEASED ||
         event == KC_EVENT_DOUBLE_CLICK || event == KC_EVENT_RIGHT_RELEASED))
        return;
    if (working && (event == KC_EVENT_ENTER_PRESSED || event == KC_EVENT_ESCAPE_PRESSED))
        return;
    auto h = u.handlers.find(event);
    if (h != u.handlers.end() && h->second)
        h->second(x, y, buttons);
}

// The read and write services on a unit (null when unknown): KC_BAD_CALL for
// another window, an unknown property or a value that does not fit it. A
// write is kept first (kept_properties.h), then shown by the kernel's window.
template <class U, class P>
int32_t readChecked(P &properties, U *u, uint32_t window, int32_t property, kc_value *out) {
    if (!u || !out || !propertyCallFits(window, property, nullptr))
        return KC_BAD_CALL;
    return properties.read(*u, property, out);
}

template <class U, class P>
int32_t writeChecked(P &properties, U *u, uint32_t window, int32_t property,
                     const kc_value *value) {
    const auto rule = value ? propertyCallFits(window, property, value) : std::nullopt;
    if (!u || !rule)
        return KC_BAD_CALL;
    keep(*u, property, *value);
    if (rule->text)
        return properties.writeText(*u, property,
                                    value->tag == KC_TEXT && value->as.text ? value->as.text : "");
    return properties.writeInteger(*u, property, static_cast<int32_t>(value->as.integer));
}

} // namespace kcore
