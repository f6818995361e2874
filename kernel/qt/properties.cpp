#include "kernel/qt/properties.h"
#include "kernel/core/kernel_texts.h"

#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/kept_properties.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/dialogs.h"
#include "kernel/qt/qt_text.h"
#include "kernel/qt/window_builder.h"

#include <algorithm>

namespace kcore {
namespace {

using rozorav::values::integer;

kc_value textValue(std::string_view s) {
    return rozorav::values::text(newText(s));
}

int32_t stateOf(const QWidget &window) {
    const auto s = window.windowState();
    return s & Qt::WindowMinimized   ? KC_STATE_MINIMISED
           : s & Qt::WindowMaximized ? KC_STATE_MAXIMISED
                                     : KC_STATE_NORMAL;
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
        *out = integer(window ? window->x() : u.geometry.x());
        return KC_OK;
    case KC_PROP_TOP:
        *out = integer(window ? window->y() : u.geometry.y());
        return KC_OK;
    case KC_PROP_WIDTH:
        *out = integer(window ? window->width() : u.geometry.width());
        return KC_OK;
    case KC_PROP_HEIGHT:
        *out = integer(window ? window->height() : u.geometry.height());
        return KC_OK;
    case KC_PROP_WINDOW_STATE:
        if (!window)
            return KC_BAD_CALL;
        *out = integer(stateOf(*window));
        return KC_OK;
    case KC_PROP_TEXT:
        // An edit box's content is what the user typed, which GBK may not hold.
        if (auto *edit = dynamic_cast<EditWidget *>(u.widget)) {
            auto gbk = toGbk(edit->text());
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
    if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
        edit->setText(fromGbk(gbk));
    else if (auto *label = dynamic_cast<LabelWidget *>(u.widget))
        label->setCaption(fromGbk(gbk));
    else if (auto *title = dynamic_cast<TransparentLabel *>(u.widget))
        title->setText(fromGbk(gbk), u.def.text_colour);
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
                window->move(v, window->y());
            else if (property == KC_PROP_TOP)
                window->move(window->x(), v);
            else
                resizeWindow(property, v);
            return KC_OK;
        }
        QRect &g = u.geometry;
        if (property == KC_PROP_LEFT)
            g.moveLeft(v);
        else if (property == KC_PROP_TOP)
            g.moveTop(v);
        else if (property == KC_PROP_WIDTH)
            g.setWidth(v);
        else
            g.setHeight(v);
        if (u.widget)
            u.widget->setGeometry(g.x(), g.y(), std::max(0, g.width()), std::max(0, g.height()));
        return KC_OK;
    }
    case KC_PROP_BACK_COLOUR:
        setBackColour(u, static_cast<uint32_t>(v));
        return KC_OK;
    case KC_PROP_WINDOW_STATE:
        if (!window)
            return KC_BAD_CALL;
        setWindowState(v);
        return KC_OK;
    case KC_PROP_SECRET:
        if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
            edit->setSecret(v != 0);
        return KC_OK;
    default:
        return isKept(property) ? KC_OK : KC_BAD_CALL;
    }
}

void Properties::setBackColour(Unit &u, uint32_t colour) {
    u.backColour = colour;
    if (auto *label = dynamic_cast<LabelWidget *>(u.widget))
        label->setBackColour(colour);
    else if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
        edit->setColours(colour, u.def.text_colour);
    else if (MainWindow *window = windowOf(u))
        window->setBackground(colour, firstFrame(u.picture));
}

void Properties::resizeWindow(int32_t property, int value) {
    // While minimised or maximised a new size waits for the window to be normal again.
    const bool normal = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    QSize size = normal ? window_->size() : normalSize_;
    if (property == KC_PROP_WIDTH)
        size.setWidth(value);
    else
        size.setHeight(value);
    normalSize_ = size;
    if (normal)
        window_->resize(std::max(1, size.width()), std::max(1, size.height()));
}

void Properties::setWindowState(int32_t state) {
    switch (state) {
    case KC_STATE_MINIMISED:
        window_->showMinimized();
        break;
    case KC_STATE_MAXIMISED:
        window_->showMaximized();
        break;
    case KC_STATE_NORMAL:
        window_->showNormal();
        window_->resize(std::max(1, normalSize_.width()), std::max(1, normalSize_.height()));
        break;
    default:
        break;
    }
}

} // namespace kcore
