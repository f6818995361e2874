/*
 * Carries the core's reads and writes of unit properties onto the Qt widgets. attach stores the
 * main window and calls windowBuilt when it is not null. The window methods dereference window_
 * without a check, so they need an attached window. The unit methods pick their work by the
 * widget's concrete class through dynamic_cast and do nothing for other kinds.
 */
#include "kernel/qt/properties.h"

#include "kernel/qt/controls.h"
#include "kernel/qt/qt_text.h"
#include "kernel/qt/window_builder.h"

#include <algorithm>

namespace kcore {

void Properties::attach(MainWindow *window) {
    window_ = window;
    if (window_)
        windowBuilt();
}

Box Properties::windowPlace() const {
    return Box{window_->x(), window_->y(), window_->width(), window_->height()};
}

void Properties::moveWindow(int left, int top) {
    window_->move(left, top);
}

void Properties::resizeWindow(int width, int height) {
    // Sizes below 1 are raised to 1, so a width of 0 or -5 becomes 1.
    window_->resize(std::max(1, width), std::max(1, height));
}

int32_t Properties::windowState() const {
    const auto s = window_->windowState();
    // Minimised wins over maximised when the state holds both flags.
    return s & Qt::WindowMinimized   ? KC_STATE_MINIMISED
           : s & Qt::WindowMaximized ? KC_STATE_MAXIMISED
                                     : KC_STATE_NORMAL;
}

void Properties::showWindowState(int32_t state) {
    if (state == KC_STATE_MINIMISED)
        window_->showMinimized();
    else if (state == KC_STATE_MAXIMISED)
        window_->showMaximized();
    else
        window_->showNormal();
}

bool Properties::showsTypedText(const Unit &u) const {
    return dynamic_cast<const EditWidget *>(u.widget) != nullptr;
}

// Assumes showsTypedText returned true for this unit; nullopt when the text holds a character GBK
// cannot encode.
std::optional<std::string> Properties::typedText(const Unit &u) const {
    return toGbk(static_cast<const EditWidget *>(u.widget)->text());
}

void Properties::showGeometry(Unit &u) {
    const Box &g = u.geometry;
    // Negative widths or heights show as 0, and units without a widget, such as the common dialog,
    // are skipped.
    if (u.widget)
        u.widget->setGeometry(g.left, g.top, std::max(0, g.width), std::max(0, g.height));
}

void Properties::showBackColour(Unit &u) {
    if (auto *label = dynamic_cast<LabelWidget *>(u.widget))
        label->setBackColour(u.backColour);
    else if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
        edit->setColours(u.backColour, u.def.text_colour);
    else if (u.def.id == KC_WINDOW_UNIT && window_)
        window_->setBackground(u.backColour, firstFrame(u.picture));
}

void Properties::showText(Unit &u, std::string_view gbk) {
    if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
        edit->setText(fromGbk(gbk));
    else if (auto *label = dynamic_cast<LabelWidget *>(u.widget))
        label->setCaption(fromGbk(gbk));
    else if (auto *title = dynamic_cast<TransparentLabel *>(u.widget))
        title->setText(fromGbk(gbk), u.def.text_colour);
}

void Properties::showSecret(Unit &u) {
    if (auto *edit = dynamic_cast<EditWidget *>(u.widget))
        edit->setSecret(u.secret != 0);
}

} // namespace kcore
