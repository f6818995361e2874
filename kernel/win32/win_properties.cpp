/*
 * Carries the UnitProperties hooks onto the attached MainWindow. KC_WINDOW_UNIT moves, sizes and
 * colours the main window itself; any other unit's changes are redrawn through unitChanged. Every
 * hook except the window-place ones checks for an attached window first.
 */
#include "kernel/win32/win_properties.h"

#include "kernel/win32/main_window.h"
#include "wide_text.h"

namespace kcore {

// windowBuilt runs only when a window is attached; attaching null just forgets the window.
void Properties::attach(MainWindow *window) {
    window_ = window;
    if (window_)
        windowBuilt();
}

Box Properties::windowPlace() const {
    const POINT at = window_->position();
    const SIZE size = window_->size();
    return Box{at.x, at.y, size.cx, size.cy};
}

void Properties::moveWindow(int left, int top) {
    window_->move(left, top);
}

void Properties::resizeWindow(int width, int height) {
    window_->resize(width, height);
}

int32_t Properties::windowState() const {
    return window_->state();
}

void Properties::showWindowState(int32_t state) {
    window_->setState(state);
}

bool Properties::showsTypedText(const Unit &u) const {
    return u.edit && window_;
}

std::optional<std::string> Properties::typedText(const Unit &u) const {
    // Reads the edit control back; it gives nullopt when the text holds a character GBK cannot
    // encode.
    return rozorav::wide::fromWide(window_->editText(u), rozorav::wide::kGbk);
}

void Properties::showGeometry(Unit &u) {
    // The window unit's own geometry is the window itself, which moveWindow and resizeWindow
    // handle.
    if (window_ && u.def.id != KC_WINDOW_UNIT)
        window_->unitChanged(u);
}

void Properties::showBackColour(Unit &u) {
    if (!window_)
        return;
    if (u.def.id == KC_WINDOW_UNIT)
        window_->setBackColour(u.backColour);
    else
        window_->unitChanged(u);
}

void Properties::showText(Unit &u, std::string_view gbk) {
    if (!window_)
        return;
    if (u.edit)
        window_->setEditText(u, rozorav::wide::pathToWide(gbk).value_or(L""));
    window_->unitChanged(u);
}

void Properties::showSecret(Unit &u) {
    if (window_)
        window_->secretChanged(u);
}

} // namespace kcore
