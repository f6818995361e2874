// Which controls the keyboard reaches, and in what order: the same in both
// kernels. Templates over each kernel's own Unit.
#pragma once

#include "kcore_abi.h"
#include "window_unit.h"

#include <algorithm>
#include <vector>

namespace kcore {

// A label whose click runs a handler can be reached and clicked from the keyboard.
template <class U> bool keyboardClickable(const U &u) {
    return u.def.type == KC_TYPE_LABEL && u.handlers.count(KC_EVENT_LEFT_RELEASED);
}

// Tab goes through the edit boxes, then the labels a key can click, each group
// from left to right as designed; units[0] is the window itself. `made` tells
// whether a unit has a control on the window.
template <class U, class Made> std::vector<U *> tabOrderOf(std::vector<U> &units, Made made) {
    std::vector<U *> edits, labels;
    for (size_t i = 1; i < units.size(); ++i) {
        if (!made(units[i]))
            continue;
        if (units[i].def.flags & KC_UNIT_FOCUSABLE)
            edits.push_back(&units[i]);
        else if (keyboardClickable(units[i]))
            labels.push_back(&units[i]);
    }
    const auto byLeft = [](const U *a, const U *b) { return a->def.left < b->def.left; };
    std::stable_sort(edits.begin(), edits.end(), byLeft);
    std::stable_sort(labels.begin(), labels.end(), byLeft);
    edits.insert(edits.end(), labels.begin(), labels.end());
    return edits;
}

} // namespace kcore
