// The Win32 main window's own messages, each to a small handler through one
// table: painting, timers, the pointer, moves and sizes, the keyboard's
// return, the edit boxes' colours, dropped files and closing.
#include "kernel/core/readable_colour.h"
#include "kernel/win32/main_window.h"
#include "kernel/win32/window_parts.h"
#include "wide_text.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace kcore {
namespace {

// Writes the current time in nanoseconds since the Unix epoch to stderr. It flushes at once, so a
// process reading the stream sees it without waiting.
void noteFirstPaint() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
    const uint64_t ns = (ticks - 116444736000000000ULL) * 100;
    std::fprintf(stderr, "first-paint %llu\n", static_cast<unsigned long long>(ns));
    std::fflush(stderr);
}

} // namespace

// The handlers, with the window's private parts at hand.
struct MainWindow::Messages {
    // Reporting the background as erased leaves everything to paint, which covers the whole client
    // from its buffer. Nothing is cleared first, so nothing flickers.
    static LRESULT erase(MainWindow &, UINT, WPARAM, LPARAM) { return 1; }

    // Draws the frame into an off-screen bitmap the size of the client and copies it out with one
    // BitBlt. The bitmap is kept at least one pixel each way, so an empty client still gets one.
    static LRESULT paint(MainWindow &m, UINT, WPARAM, LPARAM) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m.window_, &ps);
        RECT client;
        GetClientRect(m.window_, &client);
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                                std::max<LONG>(1, client.bottom));
        HGDIOBJ old = SelectObject(buffer, bitmap);
        m.paint(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(m.window_, &ps);
        // For the start-up benchmark only: noted once the frame is out.
        static const bool notePaint = std::getenv("ROZORAV_NOTE_FIRST_PAINT") != nullptr;
        // painted_ turns true after the first paint, so the note is posted only once. Posting lets
        // this paint message finish before the time is taken.
        if (notePaint && !m.painted_)
            PostMessageW(m.window_, kNoteFirstPaint, 0, 0);
        m.painted_ = true;
        return 0;
    }

    static LRESULT firstPaintOut(MainWindow &, UINT, WPARAM, LPARAM) {
        // Pushes out the thread's batched GDI calls before the time is taken.
        GdiFlush();
        noteFirstPaint();
        return 0;
    }

    // Animation timers use ids from kFirstAnimationTimer upward, one per unit index: id 103 with
    // the base of 100 advances unit 3. Lower ids are ignored.
    static LRESULT timer(MainWindow &m, UINT, WPARAM w, LPARAM) {
        if (w >= kFirstAnimationTimer)
            m.advance(w - kFirstAnimationTimer);
        return 0;
    }

    static LRESULT pointer(MainWindow &m, UINT message, WPARAM w, LPARAM l) {
        m.pointer(message, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, w);
        return 0;
    }

    // If another window takes the capture mid-press, no left release arrives here, so the press
    // and any drag are dropped. The same message also follows pointer's own ReleaseCapture, when
    // this state is already cleared.
    static LRESULT captureLost(MainWindow &m, UINT, WPARAM, LPARAM) {
        m.pressed_ = 0;
        m.mayMove_ = m.moving_ = false;
        return 0;
    }

    // TME_LEAVE tracking ends with this message, so tracking_ is cleared for the next move to
    // request it again. The hover check then drops a button's highlight.
    static LRESULT pointerLeft(MainWindow &m, UINT, WPARAM, LPARAM) {
        m.tracking_ = false;
        m.recheckHover();
        POINT at;
        GetCursorPos(&at);
        const HWND under = WindowFromPoint(at);
        // Into an edit box is not out of the window.
        if (under != m.window_ && !IsChild(m.window_, under))
            m.dispatch_(KC_WINDOW_UNIT, KC_EVENT_POINTER_MOVED, 0, 0, 0);
        return 0;
    }

    // Maximised, the window fills the work area of its monitor, not the taskbar.
    static LRESULT limits(MainWindow &m, UINT, WPARAM, LPARAM l) {
        // ptMaxPosition is relative to the monitor's origin. Example: a 40-pixel taskbar on the
        // left gives rcWork.left 40 against rcMonitor.left 0, so the maximised window starts at x
        // 40 with the work area's width.
        auto *info = reinterpret_cast<MINMAXINFO *>(l);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (GetMonitorInfoW(MonitorFromWindow(m.window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
            info->ptMaxPosition = {monitor.rcWork.left - monitor.rcMonitor.left,
                                   monitor.rcWork.top - monitor.rcMonitor.top};
            info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                               monitor.rcWork.bottom - monitor.rcWork.top};
        }
        // Dragging the border may shrink the window down to one pixel each way.
        info->ptMinTrackSize = {1, 1};
        return 0;
    }

    // WM_MOVE and WM_SIZE both come here, and both keep the remembered normal place current.
    static LRESULT movedOrSized(MainWindow &m, UINT message, WPARAM w, LPARAM l) {
        const int32_t now = m.state();
        if (now == KC_STATE_NORMAL && m.lastState_ == KC_STATE_MAXIMISED) {
            // Back from maximised the window stands where it stood before.
            const POINT place =
                onAScreen(POINT{m.normalPlace_.left, m.normalPlace_.top}, m.position());
            // Set before SetWindowPos, which sends WM_MOVE back into this handler at once. Without
            // it the nested call would still see the maximised state and move the window a second
            // time.
            m.lastState_ = now;
            SetWindowPos(m.window_, nullptr, place.x, place.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m.lastState_ = now;
        // Only a visible window in its normal state updates the normal place, so maximised,
        // minimised or hidden rectangles never replace it.
        if (now == KC_STATE_NORMAL && IsWindowVisible(m.window_))
            GetWindowRect(m.window_, &m.normalPlace_);
        // WM_SIZE's lParam holds the new client width and height; a minimised window reports
        // nothing.
        if (message == WM_SIZE && w != SIZE_MINIMIZED && m.onResized)
            m.onResized(SIZE{LOWORD(l), HIWORD(l)});
        m.recheckHover();
        return 0;
    }

    // A label's focus ring is painted only while the window itself has the keyboard, so gaining or
    // losing it repaints.
    static LRESULT focusChanged(MainWindow &m, UINT, WPARAM, LPARAM) {
        InvalidateRect(m.window_, nullptr, FALSE);
        return 0;
    }

    // The keyboard comes back to where it was when the window was left.
    static LRESULT activated(MainWindow &m, UINT, WPARAM w, LPARAM) {
        // Only a focus inside this window is remembered. On return, that focus is restored only if
        // its window still exists.
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus == m.window_ || IsChild(m.window_, focus))
                m.focusBeforeDeactivation_ = focus;
        } else if (m.focusBeforeDeactivation_ && IsWindow(m.focusBeforeDeactivation_)) {
            SetFocus(m.focusBeforeDeactivation_);
        }
        return 0;
    }

    // Colours an edit box: its background defaults to white and its text to black, adjusted by
    // readableOn to stay legible on it. The returned brush must outlive this call, so it is kept
    // per box in editBrushes_. The box's previous brush is deleted when a new one is made, and
    // edits not among the units get the default.
    static LRESULT editColours(MainWindow &m, UINT message, WPARAM w, LPARAM l) {
        const HWND edit = reinterpret_cast<HWND>(l);
        const HDC dc = reinterpret_cast<HDC>(w);
        for (Unit &u : m.units_)
            if (u.edit == edit) {
                const COLORREF base = colourOf(u.backColour, RGB(255, 255, 255));
                SetTextColor(dc, readableOn(base, colourOf(u.def.text_colour, RGB(0, 0, 0))));
                SetBkColor(dc, base);
                HBRUSH &brush = m.editBrushes_[edit];
                if (brush)
                    DeleteObject(brush);
                brush = CreateSolidBrush(base);
                return reinterpret_cast<LRESULT>(brush);
            }
        return DefWindowProcW(m.window_, message, w, l);
    }

    static LRESULT filesDropped(MainWindow &m, UINT, WPARAM w, LPARAM) {
        auto drop = reinterpret_cast<HDROP>(w);
        POINT at{};
        DragQueryPoint(drop, &at);
        std::vector<std::string> paths;
        // The first query returns how many files were dropped.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // A length query returns the characters without the terminator, hence the extra one;
            // the length the copy returns then trims the string.
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
            // Paths that pathFromWide cannot convert are left out.
            if (auto gb18030 = rozorav::wide::pathFromWide(path))
                paths.push_back(std::move(*gb18030));
        }
        // The drop handle is freed before anything else runs.
        DragFinish(drop);
        // Files dropped while work runs would start a second command inside it.
        if (paths.empty() || jobRunning())
            return 0;
        const uint32_t target = m.unitAt(at);
        const Unit *u = m.unitById(target);
        // For the window unit, or a point over no known unit, the box is all zeros and the point
        // stays in client coordinates. Otherwise the point is made relative to the unit.
        const Box box = target == KC_WINDOW_UNIT || !u ? Box{} : m.absolute(*u);
        m.dropLater(target, std::move(paths), POINT{at.x - box.left, at.y - box.top});
        return 0;
    }

    static LRESULT dropReady(MainWindow &m, UINT, WPARAM, LPARAM l) {
        // Takes ownership of the drop that dropLater posted, so it is freed even when no
        // onFilesDropped is set.
        std::unique_ptr<PendingDrop> pending(reinterpret_cast<PendingDrop *>(l));
        if (m.onFilesDropped)
            m.onFilesDropped(pending->unit, std::move(pending->paths), pending->at);
        return 0;
    }

    // Maximised or minimised, the place to come back to is the normal one.
    static LRESULT closing(MainWindow &m, UINT, WPARAM, LPARAM) {
        // Returning without DefWindowProcW hides the window instead of destroying it; what follows
        // is up to onClosed.
        rememberPlace(POINT{m.normalPlace_.left, m.normalPlace_.top});
        ShowWindow(m.window_, SW_HIDE);
        if (m.onClosed)
            m.onClosed();
        return 0;
    }
};

namespace {

// Pairs a message with the handler it goes to.
struct Route {
    UINT message;
    LRESULT (*handler)(MainWindow &, UINT, WPARAM, LPARAM);
};

using M = MainWindow::Messages;

// Messages not listed go to the system's own handling.
const Route kRoutes[] = {
    {WM_ERASEBKGND, &M::erase},
    {WM_PAINT, &M::paint},
    {kNoteFirstPaint, &M::firstPaintOut},
    {WM_TIMER, &M::timer},
    {WM_MOUSEMOVE, &M::pointer},
    {WM_LBUTTONDOWN, &M::pointer},
    {WM_LBUTTONUP, &M::pointer},
    {WM_LBUTTONDBLCLK, &M::pointer},
    {WM_RBUTTONUP, &M::pointer},
    {WM_RBUTTONDBLCLK, &M::pointer},
    {WM_MBUTTONDBLCLK, &M::pointer},
    {WM_CAPTURECHANGED, &M::captureLost},
    {WM_MOUSELEAVE, &M::pointerLeft},
    {WM_GETMINMAXINFO, &M::limits},
    {WM_MOVE, &M::movedOrSized},
    {WM_SIZE, &M::movedOrSized},
    {WM_SETFOCUS, &M::focusChanged},
    {WM_KILLFOCUS, &M::focusChanged},
    {WM_ACTIVATE, &M::activated},
    {WM_CTLCOLOREDIT, &M::editColours},
    {WM_DROPFILES, &M::filesDropped},
    {kDropReady, &M::dropReady},
    {WM_CLOSE, &M::closing},
};

} // namespace

// Looks the message up in kRoutes in order; the first match handles it, and its result goes back
// to the system.
LRESULT MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
    const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [message](const Route &r) { return r.message == message; });
    if (route == std::end(kRoutes))
        return DefWindowProcW(window_, message, w, l);
    return route->handler(*this, message, w, l);
}

void MainWindow::dropLater(uint32_t unit, std::vector<std::string> paths, POINT at) {
    auto *pending = new PendingDrop{unit, std::move(paths), at};
    // A failed post means no kDropReady will free the drop, so it is deleted here; once posted,
    // dropReady owns it.
    if (!PostMessageW(window_, kDropReady, 0, reinterpret_cast<LPARAM>(pending)))
        delete pending;
}

} // namespace kcore
