#include "kernel/win32/win_properties.h"
#include "kernel/core/kernel_texts.h"

#include "gbk.h"
#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/kept_properties.h"
#include "kernel/win32/main_window.h"
#include "wide_text.h"

#include <algorithm>

namespace kcore {
namespace {

using rozorav::values::integer;

kc_value textValue(std::string_view s) {
    return rozorav::values::text(newText(s));
}

} // namespace

void Properties::attach(MainWindow *window) {
    window_ = window;
    if (window_)
        normalSize_ = window_->size();
}

MainWindow *Properties::windowOf(const Unit &u) const {
    return u.def.id == KC_WINDOW_UNIT ? window_ : nullptr;
}

int32_t Properties::read(const Unit &u, int32_t property, kc_value *out) const {
    MainWindow *window = windowOf(u);
    switch (property) {
    case KC_PROP_LEFT:
        *out = integer(window ? window->position().x : u.geometry.left);
        return KC_OK;
    case KC_PROP_TOP:
        *out = integer(window ? window->position().y : u.geometry.top);
        return KC_OK;
    case KC_PROP_WIDTH:
        *out = integer(window ? window->size().cx : u.geometry.width);
        return KC_OK;
    case KC_PROP_HEIGHT:
        *out = integer(window ? window->size().cy : u.geometry.height);
        return KC_OK;
    case KC_PROP_WINDOW_STATE:
        if (!window)
            return KC_BAD_CALL;
        *out = integer(window->state());
        return KC_OK;
    case KC_PROP_TEXT:
        // An edit box's content is what the user typed, which GBK may not hold.
        if (u.edit && window_) {
            auto gbk = rozorav::wide::fromWide(window_->editText(u), rozorav::wide::kGbk);
            if (!gbk) {
                *out = textValue(kernelText(KernelText::TextNotInGbk));
                return KC_FAILED;
            }
            *out = textValue(*gbk);
            return KC_OK;
        }
        return readKept(u, property, out);
    default:
        return readKept(u, property, out);
    }
}

int32_t Properties::writeText(Unit &u, int32_t property, std::string_view gbk) {
    if (property != KC_PROP_TEXT)
        return isKept(property) ? KC_OK : KC_BAD_CALL;
    if (window_) {
        if (u.edit)
            window_->setEditText(u, rozorav::wide::pathToWide(gbk).value_or(L""));
        window_->unitChanged(u);
    }
    return KC_OK;
}

int32_t Properties::writeInteger(Unit &u, int32_t property, int32_t v) {
    MainWindow *window = windowOf(u);
    switch (property) {
    case KC_PROP_LEFT:
    case KC_PROP_TOP:
    case KC_PROP_WIDTH:
    case KC_PROP_HEIGHT: {
        if (window) {
            if (property == KC_PROP_LEFT)
                window->move(v, window->position().y);
            else if (property == KC_PROP_TOP)
                window->move(window->position().x, v);
            else
                resizeWindow(property, v);
            return KC_OK;
        }
        Box &g = u.geometry;
        if (property == KC_PROP_LEFT)
            g.left = v;
        else if (property == KC_PROP_TOP)
            g.top = v;
        else if (property == KC_PROP_WIDTH)
            g.width = v;
        else
            g.height = v;
        if (window_ && u.def.id != KC_WINDOW_UNIT)
            window_->unitChanged(u);
        return KC_OK;
    }
    case KC_PROP_BACK_COLOUR:
        if (window)
            window->setBackColour(u.backColour);
        else if (window_)
            window_->unitChanged(u);
        return KC_OK;
    case KC_PROP_WINDOW_STATE:
        if (!window)
            return KC_BAD_CALL;
        setWindowState(v);
        return KC_OK;
    case KC_PROP_SECRET:
        if (window_)
            window_->secretChanged(u);
        return KC_OK;
    default:
        return isKept(property) ? KC_OK : KC_BAD_CALL;
    }
}

void Properties::resizeWindow(int32_t property, int value) {
    // While minimised or maximised a new size waits for the window to be normal again.
    const bool normal = window_->state() == KC_STATE_NORMAL;
    SIZE size = normal ? window_->size() : normalSize_;
    if (property == KC_PROP_WIDTH)
        size.cx = value;
    else
        size.cy = value;
    normalSize_ = size;
    if (normal)
        window_->resize(size.cx, size.cy);
}

void Properties::setWindowState(int32_t state) {
    switch (state) {
    case KC_STATE_MINIMISED:
    case KC_STATE_MAXIMISED:
        window_->setState(state);
        break;
    case KC_STATE_NORMAL:
        window_->setState(state);
        window_->resize(normalSize_.cx, normalSize_.cy);
        break;
    default:
        break;
    }
}

} // namespace kcore
