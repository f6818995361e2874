// The Win32 main window's pointer and keyboard: hover, presses and drags,
// the tab order, the keys it takes first, and its edit boxes' messages.
#include "kernel/core/tab_order.h"
#include "kernel/win32/main_window.h"
#include "kernel/win32/window_parts.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace kcore {

// Hover goes only to buttons. It also needs the pointer to be over the window itself or one of its
// children, such as an edit box, and the window to be shown; anything else clears it to 0. The
// whole client is repainted only when the hovered id changes, since a button's picture depends on
// hover_.
void MainWindow::recheckHover() {
    POINT at;
    GetCursorPos(&at);
    const bool inside = WindowFromPoint(at) == window_ ||
                        (WindowFromPoint(at) && IsChild(window_, WindowFromPoint(at)));
    ScreenToClient(window_, &at);
    uint32_t over = 0;
    if (inside && IsWindowVisible(window_)) {
        const uint32_t id = unitAt(at);
        if (const Unit *u = unitById(id); u && u->def.type == KC_TYPE_BUTTON)
            over = id;
    }
    if (over != hover_) {
        hover_ = over;
        InvalidateRect(window_, nullptr, FALSE);
    }
}

// Label focus is drawn by the window, so a change repaints it. Setting the same id again does
// nothing, and 0 means no label holds the focus.
void MainWindow::setFocusedLabel(uint32_t id) {
    if (focusedLabel_ == id)
        return;
    focusedLabel_ = id;
    InvalidateRect(window_, nullptr, FALSE);
}

std::vector<Unit *> MainWindow::tabOrder() const {
    // An edit box is made as its EDIT child; the labels are drawn by the window.
    return tabOrderOf(
        units_, [](const Unit &u) { return u.def.type != KC_TYPE_EDIT || u.edit != nullptr; });
}

// Cycles through the shown units of the tab order, wrapping at both ends. With three units and the
// focus on the last (at 2), forward gives (2+1)%3 = 0 and back from 0 gives (0+3-1)%3 = 2. When
// nothing in the order has the focus, forward starts at the first unit and back at the last.
void MainWindow::tab(bool back) {
    std::vector<Unit *> order;
    for (Unit *u : tabOrder())
        if (shown(*u))
            order.push_back(u);
    if (order.empty())
        return;
    const HWND focus = GetFocus();
    size_t at = order.size();
    // A unit counts as current when its edit box has the keyboard. A window-drawn label counts
    // when the window itself has the keyboard and the label is the focused one.
    for (size_t i = 0; i < order.size(); ++i)
        if ((order[i]->edit && order[i]->edit == focus) ||
            (!order[i]->edit && focus == window_ && focusedLabel_ == order[i]->def.id))
            at = i;
    size_t next;
    if (at == order.size())
        next = back ? order.size() - 1 : 0;
    else
        next = back ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    Unit *u = order[next];
    if (u->edit) {
        SetFocus(u->edit);
        // Selecting the whole text lets typing replace what the box held.
        SendMessageW(u->edit, EM_SETSEL, 0, -1);
    } else {
        // A label takes no focus of its own: the window takes it and paints the ring around the
        // chosen label.
        SetFocus(window_);
        setFocusedLabel(u->def.id);
    }
}

// Returns true when the key was taken here. Only key-downs aimed at the window or its direct
// children are looked at, so Tab, Enter and Escape in other top-level windows keep their own
// meaning.
bool MainWindow::preTranslate(const MSG &msg) {
    if (msg.message != WM_KEYDOWN || (msg.hwnd != window_ && GetParent(msg.hwnd) != window_))
        return false;
    if (msg.wParam == VK_TAB) {
        tab(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    // Bit 30 of a key-down's lParam is set when the key was already down, so auto-repeats fire
    // nothing below while the key is still swallowed.
    const bool repeat = msg.lParam & (1 << 30);
    // Enter or Space on a focused label acts like a left release on it.
    if (msg.hwnd == window_ && focusedLabel_ && !repeat &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE)) {
        dispatch_(focusedLabel_, KC_EVENT_LEFT_RELEASED, 0, 0, 0);
        return true;
    }
    // Enter in an edit box is heard by its unit; the box itself would only beep.
    if (msg.wParam == VK_RETURN && msg.hwnd != window_) {
        for (const Unit &u : units_)
            if (u.edit == msg.hwnd) {
                if (!repeat)
                    dispatch_(u.def.id, KC_EVENT_ENTER_PRESSED, 0, 0, 0);
                return true;
            }
    }
    // Escape is the window's, wherever the keyboard is in it; it never closes
    // the window (a dialog or message box takes its own Escape first).
    if (msg.wParam == VK_ESCAPE) {
        if (!repeat)
            dispatch_(KC_WINDOW_UNIT, KC_EVENT_ESCAPE_PRESSED, 0, 0, 0);
        return true;
    }
    return false;
}

// Coordinates passed to dispatch_ are relative to the unit's box; for the window unit that box is
// the whole client.
void MainWindow::pointer(UINT message, POINT at, WPARAM keys) {
    const int32_t buttons = buttonsOf(keys);
    // While the left button is held, the unit that took it hears the pointer.
    const uint32_t id = pressed_ ? pressed_ : unitAt(at);
    Unit *u = unitById(id);
    if (!u)
        return;
    const Box box = u->def.id == KC_WINDOW_UNIT ? Box{0, 0, size().cx, size().cy} : absolute(*u);
    // Under capture the pointer can be outside the pressed unit; inside decides whether a move or
    // a release reaches it.
    const bool inside = box.contains(at.x, at.y);
    const int32_t x = at.x - box.left, y = at.y - box.top;
    switch (message) {
    case WM_MOUSEMOVE: {
        // TME_LEAVE fires once; tracking_ is cleared when WM_MOUSELEAVE arrives, so the next move
        // asks again.
        if (!tracking_) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
            tracking_ = TrackMouseEvent(&track);
        }
        if (mayMove_ && (keys & MK_LBUTTON)) {
            POINT now;
            GetCursorPos(&now);
            // The drag is measured in screen coordinates because client coordinates shift as the
            // window itself moves. Example: 3 px right and 2 px down give 5, which starts the move
            // once that reaches the system drag width.
            const int dx = now.x - pressScreen_.x, dy = now.y - pressScreen_.y;
            if (!moving_ && std::abs(dx) + std::abs(dy) >= GetSystemMetrics(SM_CXDRAG))
                moving_ = true;
            if (moving_) {
                move(windowAtPress_.x + dx, windowAtPress_.y + dy);
                // While the window is being dragged, no hover or move event is sent.
                return;
            }
        }
        recheckHover();
        if (inside && (buttons || tracksPointer(*u)))
            dispatch_(id, KC_EVENT_POINTER_MOVED, x, y, buttons);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Capture keeps the moves and the release coming to this window even when the pointer
        // leaves it, and pressed_ keeps them going to this unit.
        SetCapture(window_);
        pressed_ = id;
        mayMove_ = movesWindow(*u);
        moving_ = false;
        GetCursorPos(&pressScreen_);
        // The press's screen point and the window's position are the fixed origin of any drag.
        windowAtPress_ = position();
        InvalidateRect(window_, nullptr, FALSE);
        if (message == WM_LBUTTONDBLCLK)
            dispatch_(id, KC_EVENT_DOUBLE_CLICK, x, y, buttons);
        break;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        dispatch_(id, KC_EVENT_DOUBLE_CLICK, x, y, buttons);
        break;
    case WM_RBUTTONUP:
        // A right release is ignored while the left button holds a unit.
        if (inside && !pressed_)
            dispatch_(id, KC_EVENT_RIGHT_RELEASED, x, y, buttons);
        break;
    case WM_LBUTTONUP: {
        // Read before the reset below, so a release that ends a drag of the window clicks nothing.
        const bool moved = moving_;
        pressed_ = 0;
        mayMove_ = moving_ = false;
        ReleaseCapture();
        InvalidateRect(window_, nullptr, FALSE);
        // Releasing outside the pressed unit cancels the click.
        if (moved || !inside)
            break;
        dispatch_(id, KC_EVENT_LEFT_RELEASED, x, y, buttons);
        // A graphic button clicks on a release over it; the handler may
        // have closed the window.
        if (u->def.type == KC_TYPE_BUTTON && IsWindow(window_))
            dispatch_(id, KC_EVENT_CLICKED, 0, 0, 0);
        break;
    }
    default:
        break;
    }
}

// This is the edit boxes' subclass procedure; a box not found among the units gets only the
// default handling. Coordinates here are in the box's own client space.
LRESULT MainWindow::handleEdit(HWND edit, UINT message, WPARAM w, LPARAM l) {
    Unit *u = nullptr;
    for (Unit &each : units_)
        if (each.edit == edit)
            u = &each;
    if (u) {
        const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        switch (message) {
        case WM_SETFOCUS:
            // An edit box taking the focus takes the ring off any label.
            setFocusedLabel(0);
            break;
        case WM_MOUSEMOVE: {
            // The pointer may leave the window straight from a box at its edge.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, edit, 0};
            TrackMouseEvent(&track);
            recheckHover();
            // An edit box reports every move, with or without a button held.
            dispatch_(u->def.id, KC_EVENT_POINTER_MOVED, x, y, buttonsOf(w));
            break;
        }
        case WM_MOUSELEAVE: {
            POINT at;
            GetCursorPos(&at);
            const HWND under = WindowFromPoint(at);
            // Moving from a box onto the window or another child is not leaving. Only when the
            // pointer is outside both is the window unit sent a move at 0,0.
            if (under != window_ && !IsChild(window_, under))
                dispatch_(KC_WINDOW_UNIT, KC_EVENT_POINTER_MOVED, 0, 0, 0);
            break;
        }
        case WM_LBUTTONUP: {
            // The box handles the release first, so its own selection and caret are settled before
            // the unit's handler runs.
            const LRESULT r = DefSubclassProc(edit, message, w, l);
            RECT box;
            GetClientRect(edit, &box);
            if (PtInRect(&box, POINT{x, y}))
                dispatch_(u->def.id, KC_EVENT_LEFT_RELEASED, x, y, buttonsOf(w));
            return r;
        }
        case WM_RBUTTONUP: {
            RECT box;
            GetClientRect(edit, &box);
            if (PtInRect(&box, POINT{x, y}))
                dispatch_(u->def.id, KC_EVENT_RIGHT_RELEASED, x, y, buttonsOf(w));
            break; // then the box's own menu
        }
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            // Double clicks keep the same order: the box handles them before the unit hears them.
            const LRESULT r = DefSubclassProc(edit, message, w, l);
            dispatch_(u->def.id, KC_EVENT_DOUBLE_CLICK, x, y, buttonsOf(w));
            return r;
        }
        case WM_CHAR:
            // Tab moves the keyboard; the box keeps no tab character.
            if (w == L'\t')
                return 0;
            break;
        default:
            break;
        }
    }
    return DefSubclassProc(edit, message, w, l);
}

} // namespace kcore
