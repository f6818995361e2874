// The eye of the password box: held or clicked, it shows the box's content.
#include "kernel/core/eye_rule.h"
#include "kernel/win32/window_parts.h"

#include <windowsx.h>

namespace kcore {
namespace {

// The eye of the password box: open while the content shows. A press shows
// the content; the release keeps or hides it by the one rule of both kernels
// (eye_rule.h). The press is a hold once its timer has fired.
struct Eye {
    HWND edit = nullptr;
    bool checked = false; // shown after the last click
    bool down = false;
    bool held = false;
};
constexpr UINT_PTR kEyeHoldTimer = 1;

} // namespace

void showSecret(HWND edit, bool show) {
    SendMessageW(edit, EM_SETPASSWORDCHAR, show ? 0 : L'\x25CF', 0);
    InvalidateRect(edit, nullptr, TRUE);
}

namespace {

void paintEye(HWND hwnd, const Eye &eye) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r,
             reinterpret_cast<HBRUSH>(SendMessageW(GetParent(eye.edit), WM_CTLCOLOREDIT,
                                                   reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(eye.edit))));
    const COLORREF ink = RGB(40, 70, 80);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int left = 2, right = r.right - 2, top = 4, bottom = r.bottom - 4;
    const int cy = (top + bottom) / 2, cx = (left + right) / 2;
    // An almond: an outline wider than high, inside the square it is given.
    const int lid = std::max(3, (bottom - top) / 3);
    Ellipse(dc, left, cy - lid, right + 1, cy + lid + 1);
    SelectObject(dc, brush);
    const int pupil = std::max(2, lid * 2 / 3);
    Ellipse(dc, cx - pupil, cy - pupil, cx + pupil + 1, cy + pupil + 1);
    if (!eye.checked && !eye.down) { // shut: struck through
        MoveToEx(dc, left + 1, bottom + 1, nullptr);
        LineTo(dc, right - 1, top - 1);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK eyeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto *eye = reinterpret_cast<Eye *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(l)->lpCreateParams));
        break;
    case WM_NCDESTROY:
        delete eye;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        if (eye) {
            paintEye(hwnd, *eye);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd);
        eye->down = true;
        eye->held = false;
        SetTimer(hwnd, kEyeHoldTimer, kEyeHoldMs, nullptr);
        showSecret(eye->edit, true);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (w != kEyeHoldTimer)
            break;
        KillTimer(hwnd, kEyeHoldTimer);
        eye->held = eye->down;
        return 0;
    case WM_LBUTTONUP: {
        if (!eye->down)
            return 0;
        KillTimer(hwnd, kEyeHoldTimer);
        eye->down = false;
        RECT r;
        GetClientRect(hwnd, &r);
        const bool over = PtInRect(&r, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        eye->checked = eyeShowsAfterRelease(eye->checked, eye->held, over);
        ReleaseCapture();
        showSecret(eye->edit, eye->checked);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Taken away while pressed (a box opened, say): as when released off the eye.
        if (eye && eye->down) {
            KillTimer(hwnd, kEyeHoldTimer);
            eye->down = false;
            eye->checked = eyeShowsAfterRelease(eye->checked, eye->held, false);
            showSecret(eye->edit, eye->checked);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

void addEye(HWND edit) {
    showSecret(edit, false);
    CreateWindowExW(0, kEyeClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, edit, nullptr,
                    GetModuleHandleW(nullptr), new Eye{edit});
}

} // namespace kcore
