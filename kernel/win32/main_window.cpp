#include "kernel/win32/main_window.h"
#include "kernel/core/window_policy.h"

#include "kernel/core/eye_rule.h"
#include "kernel/core/readable_colour.h"
#include "kernel/core/tab_order.h"
#include "wide_text.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kcore {
namespace {

const wchar_t kWindowClass[] = L"RozoravWindow";
const wchar_t kEyeClass[] = L"RozoravEye";

// Delays of 0 or 1 hundredth would spin the processor; such frames show this long.
constexpr UINT_PTR kFirstAnimationTimer = 100;
constexpr UINT kNoteFirstPaint = WM_APP + 1;
constexpr UINT kDropReady = WM_APP + 2;

struct PendingDrop {
    uint32_t unit;
    std::vector<std::string> paths;
    POINT at;
};

// The password box: its content never shows unless the user asks.
const char *const kPasswordBoxName = "\xB1\xE0\xBC\xAD\xBF\xF2\x33"; // 编辑框3 in GBK

COLORREF colourOf(uint32_t value, COLORREF fallback) {
    // 0x00BBGGRR is COLORREF's own layout.
    return (value & 0xFF000000u) ? fallback : static_cast<COLORREF>(value);
}

// Texts show as GB18030, which reads GBK's own bytes the same and also shows
// the file names only GB18030 holds; what is neither shows as it can.
std::wstring displayed(std::string_view gbk) {
    if (auto w = rozorav::wide::pathToWide(gbk))
        return *w;
    std::wstring raw;
    for (unsigned char c : gbk)
        raw.push_back(c < 0x80 ? wchar_t(c) : wchar_t(0xFFFD));
    return raw;
}

// Widgets that follow the pointer without a button held, as the Qt window's do.
bool tracksPointer(const Unit &u) {
    return u.def.type == KC_TYPE_WINDOW || u.def.type == KC_TYPE_LABEL ||
           u.def.type == KC_TYPE_EDIT;
}

// Dragging these moves the window, like a system title bar.
bool movesWindow(const Unit &u) {
    return u.def.type == KC_TYPE_WINDOW || u.def.type == KC_TYPE_TRANSPARENT_LABEL ||
           (u.def.type == KC_TYPE_PICTURE && u.def.parent == 0 && u.def.top == 0);
}

int32_t buttonsOf(WPARAM keys) {
    // The program's mask: left 1, right 2, middle 4.
    return ((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_RBUTTON) ? 2 : 0) |
           ((keys & MK_MBUTTON) ? 4 : 0);
}

MainWindow *windowOf(HWND hwnd) {
    return reinterpret_cast<MainWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(l);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (MainWindow *window = windowOf(hwnd); window && window->handle() == hwnd)
        return window->handle(message, w, l);
    return DefWindowProcW(hwnd, message, w, l);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR window) {
    return reinterpret_cast<MainWindow *>(window)->handleEdit(hwnd, message, w, l);
}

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

void showSecret(HWND edit, bool show) {
    SendMessageW(edit, EM_SETPASSWORDCHAR, show ? 0 : L'\x25CF', 0);
    InvalidateRect(edit, nullptr, TRUE);
}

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

// Tiles of a picture, premultiplied for AlphaBlend (GIF pixels are opaque or clear).
HBITMAP toBitmap(const GifPicture &picture, const GifFrame &frame) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto *out = static_cast<uint32_t *>(bits);
    for (size_t i = 0; i < frame.argb.size(); ++i)
        out[i] = (frame.argb[i] >> 24) ? frame.argb[i] : 0;
    return bitmap;
}

void blend(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int w, int h, int sw, int sh) {
    if (!bitmap || w <= 0 || h <= 0)
        return;
    HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION how{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, w, h, source, 0, 0, sw, sh, how);
    SelectObject(source, old);
}

// Where the window was last closed when a monitor still shows it there.
POINT startingPlace(POINT designed) {
    const std::optional<POINT> stored = rememberedPlace();
    return stored ? onAScreen(*stored, designed) : designed;
}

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

// The decoded frames of one picture unit, with the state of its animation.
struct MainWindow::Frames {
    std::vector<HBITMAP> normal;
    std::vector<int> delaysMs;
    std::vector<HBITMAP> lit;
    size_t current = 0;
    int width = 0, height = 0, litWidth = 0, litHeight = 0;
    ~Frames() {
        for (HBITMAP b : normal)
            DeleteObject(b);
        for (HBITMAP b : lit)
            DeleteObject(b);
    }
};

bool registerWindowClasses() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW window{};
        window.cbSize = sizeof(window);
        window.style = CS_DBLCLKS;
        window.lpfnWndProc = windowProc;
        window.hInstance = GetModuleHandleW(nullptr);
        window.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        window.lpszClassName = kWindowClass;
        WNDCLASSEXW eye{};
        eye.cbSize = sizeof(eye);
        eye.lpfnWndProc = eyeProc;
        eye.hInstance = GetModuleHandleW(nullptr);
        eye.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        eye.lpszClassName = kEyeClass;
        return RegisterClassExW(&window) != 0 && RegisterClassExW(&eye) != 0;
    }();
    return done;
}

MainWindow::MainWindow(std::vector<Unit> &units, const std::vector<kc_picture> &icons,
                       UnitDispatch dispatch)
    : units_(units), dispatch_(std::move(dispatch)) {
    registerWindowClasses();
    Unit &self = units_.front();
    const POINT place = startingPlace(POINT{self.def.left, self.def.top});
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                        L"Microsoft YaHei");
    window_ =
        CreateWindowExW(0, kWindowClass, L"Rozorav",
                        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                        place.x, place.y, std::max(1, self.def.width), std::max(1, self.def.height),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    GetWindowRect(window_, &normalPlace_);
    setBackColour(self.backColour);
    for (const kc_picture &p : icons) {
        const GifPicture icon = decodeGif({p.data, p.size});
        if (icon.frames.empty())
            continue;
        HBITMAP colour = toBitmap(icon, icon.frames.front());
        HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, colour};
        if (HICON h = CreateIconIndirect(&info))
            SendMessageW(window_, WM_SETICON, icon.width <= 16 ? ICON_SMALL : ICON_BIG,
                         reinterpret_cast<LPARAM>(h));
        DeleteObject(mask);
        DeleteObject(colour);
    }
    DragAcceptFiles(window_, TRUE);

    // Decoded once into bitmaps, ready to paint.
    for (Unit &u : units_) {
        if (u.picture.frames.empty() && u.litPicture.frames.empty())
            continue;
        auto f = std::make_unique<Frames>();
        f->width = u.picture.width;
        f->height = u.picture.height;
        for (const GifFrame &frame : u.picture.frames) {
            f->normal.push_back(toBitmap(u.picture, frame));
            f->delaysMs.push_back(std::max(policy::kShortestFrameMs, frame.delayCentiseconds * 10));
        }
        f->litWidth = u.litPicture.width;
        f->litHeight = u.litPicture.height;
        for (const GifFrame &frame : u.litPicture.frames)
            f->lit.push_back(toBitmap(u.litPicture, frame));
        frames_[&u] = std::move(f);
    }

    // Children are made after their parents whatever the list order; the
    // earlier of two siblings is painted later, so it shows on top.
    std::map<uint32_t, bool> made{{0u, true}};
    std::vector<Unit *> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i < units_.size(); ++i) {
            Unit &u = units_[i];
            if (made.count(u.def.id) || u.def.type == KC_TYPE_DIALOG || !made.count(u.def.parent))
                continue;
            made[u.def.id] = true;
            u.visible = u.def.flags & KC_UNIT_VISIBLE;
            order.push_back(&u);
        }
    const std::function<void(uint32_t)> stack = [&](uint32_t parent) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->def.parent == parent) {
                paintOrder_.push_back(*it);
                stack((*it)->def.id);
            }
    };
    stack(0);

    for (Unit *u : order) {
        if (u->def.type != KC_TYPE_EDIT)
            continue;
        const bool secret = u->name == kPasswordBoxName;
        u->edit = CreateWindowExW(0, L"EDIT", displayed(u->text).c_str(),
                                  WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | ES_AUTOHSCROLL |
                                      (secret ? ES_PASSWORD : 0),
                                  0, 0, 0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(u->edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        SetWindowSubclass(u->edit, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
        if (secret) {
            showSecret(u->edit, false);
            CreateWindowExW(0, kEyeClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, u->edit, nullptr,
                            GetModuleHandleW(nullptr), new Eye{u->edit});
        }
        placeEdit(*u);
    }
    // The window opens with the keyboard in the first edit box of the list.
    for (Unit *u : order)
        if (u->edit && (u->def.flags & KC_UNIT_FOCUSABLE)) {
            focusBeforeDeactivation_ = u->edit;
            break;
        }
    startAnimations();
}

MainWindow::~MainWindow() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    for (Unit &u : units_)
        u.edit = nullptr;
    for (auto &[edit, brush] : editBrushes_)
        DeleteObject(brush);
    if (background_)
        DeleteObject(background_);
    if (font_)
        DeleteObject(font_);
}

void MainWindow::show() {
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    if (focusBeforeDeactivation_)
        SetFocus(focusBeforeDeactivation_);
    UpdateWindow(window_);
}

void MainWindow::dropLater(uint32_t unit, std::vector<std::string> paths, POINT at) {
    auto *pending = new PendingDrop{unit, std::move(paths), at};
    if (!PostMessageW(window_, kDropReady, 0, reinterpret_cast<LPARAM>(pending)))
        delete pending;
}

void MainWindow::close() {
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

POINT MainWindow::position() const {
    RECT r;
    GetWindowRect(window_, &r);
    return {r.left, r.top};
}

SIZE MainWindow::size() const {
    RECT r;
    GetClientRect(window_, &r);
    return {r.right, r.bottom};
}

void MainWindow::move(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::resize(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, std::max(1, width), std::max(1, height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int32_t MainWindow::state() const {
    return IsIconic(window_)   ? KC_STATE_MINIMISED
           : IsZoomed(window_) ? KC_STATE_MAXIMISED
                               : KC_STATE_NORMAL;
}

void MainWindow::setState(int32_t state) {
    ShowWindow(window_, state == KC_STATE_MINIMISED   ? SW_MINIMIZE
                        : state == KC_STATE_MAXIMISED ? SW_MAXIMIZE
                                                      : SW_RESTORE);
}

void MainWindow::setBackColour(uint32_t colour) {
    if (background_)
        DeleteObject(background_);
    background_ = CreateSolidBrush(colourOf(colour, GetSysColor(COLOR_BTNFACE)));
    InvalidateRect(window_, nullptr, FALSE);
}

Unit *MainWindow::unitById(uint32_t id) const {
    for (Unit &u : units_)
        if (u.def.id == id)
            return &u;
    return nullptr;
}

Box MainWindow::absolute(const Unit &u) const {
    Box box{u.geometry.left, u.geometry.top, std::max(0, u.geometry.width),
            std::max(0, u.geometry.height)};
    for (const Unit *p = unitById(u.def.parent); p && p->def.id != KC_WINDOW_UNIT;
         p = unitById(p->def.parent)) {
        box.left += p->geometry.left;
        box.top += p->geometry.top;
        // A child shows only inside its parent.
        const int right = std::min(box.left + box.width, p->geometry.left + p->geometry.width);
        const int bottom = std::min(box.top + box.height, p->geometry.top + p->geometry.height);
        box.left = std::max(box.left, p->geometry.left);
        box.top = std::max(box.top, p->geometry.top);
        box.width = std::max(0, right - box.left);
        box.height = std::max(0, bottom - box.top);
    }
    return box;
}

bool MainWindow::shown(const Unit &u) const {
    for (const Unit *p = &u; p && p->def.id != KC_WINDOW_UNIT; p = unitById(p->def.parent))
        if (!p->visible)
            return false;
    return true;
}

void MainWindow::placeEdit(Unit &u) {
    const Box at = absolute(u);
    SetWindowPos(u.edit, nullptr, at.left, at.top, at.width, at.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown(u) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (HWND eye = GetWindow(u.edit, GW_CHILD)) {
        RECT inner;
        GetClientRect(u.edit, &inner);
        const int side = inner.bottom;
        SetWindowPos(eye, nullptr, inner.right - side, 0, side, side, SWP_NOZORDER);
        SendMessageW(u.edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, side));
    }
}

void MainWindow::unitChanged(Unit &u) {
    if (u.edit)
        placeEdit(u);
    InvalidateRect(window_, nullptr, FALSE);
    recheckHover();
}

std::wstring MainWindow::editText(const Unit &u) const {
    if (!u.edit)
        return displayed(u.text);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(u.edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(u.edit, text.data(), int(text.size()))));
    return text;
}

void MainWindow::setEditText(Unit &u, const std::wstring &text) {
    if (!u.edit)
        return;
    SetWindowTextW(u.edit, text.c_str());
    // As typed: the caret after the last character.
    const auto end = static_cast<WPARAM>(text.size());
    SendMessageW(u.edit, EM_SETSEL, end, static_cast<LPARAM>(end));
}

uint32_t MainWindow::unitAt(POINT client) const {
    for (auto it = paintOrder_.rbegin(); it != paintOrder_.rend(); ++it) {
        const Unit &u = **it;
        if (shown(u) && absolute(u).contains(client.x, client.y))
            return u.def.id;
    }
    return KC_WINDOW_UNIT;
}

void MainWindow::paintUnit(HDC dc, const Unit &u, const Box &at) {
    const auto f = frames_.find(&u);
    const Frames *frames = f == frames_.end() ? nullptr : f->second.get();
    HDC source = CreateCompatibleDC(dc);
    RECT r{at.left, at.top, at.left + at.width, at.top + at.height};
    switch (u.def.type) {
    case KC_TYPE_PICTURE:
        if (frames && !frames->normal.empty()) {
            HBITMAP b = frames->normal[frames->current];
            if (u.def.display_mode == 1)
                blend(dc, source, b, at.left, at.top, at.width, at.height, frames->width,
                      frames->height);
            else if (u.def.display_mode == 2)
                blend(dc, source, b, at.left + (at.width - frames->width) / 2,
                      at.top + (at.height - frames->height) / 2, frames->width, frames->height,
                      frames->width, frames->height);
            else
                blend(dc, source, b, at.left, at.top, frames->width, frames->height, frames->width,
                      frames->height);
        }
        break;
    case KC_TYPE_BUTTON:
        if (frames) {
            const bool lit = (hover_ == u.def.id || pressed_ == u.def.id) && !frames->lit.empty();
            if (lit)
                blend(dc, source, frames->lit.front(), at.left, at.top, frames->litWidth,
                      frames->litHeight, frames->litWidth, frames->litHeight);
            else if (!frames->normal.empty())
                blend(dc, source, frames->normal.front(), at.left, at.top, frames->width,
                      frames->height, frames->width, frames->height);
        }
        break;
    case KC_TYPE_LABEL: {
        HBRUSH back = CreateSolidBrush(colourOf(u.backColour, GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &r, back);
        DeleteObject(back);
        const COLORREF ink = colourOf(u.def.text_colour, GetSysColor(COLOR_BTNTEXT));
        SetTextColor(dc, ink);
        const std::wstring caption = displayed(u.text);
        DrawTextW(dc, caption.c_str(), int(caption.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (focusedLabel_ == u.def.id && GetFocus() == window_) {
            HPEN pen = CreatePen(PS_DOT, 1, ink);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            SetBkMode(dc, TRANSPARENT);
            Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
        }
        break;
    }
    case KC_TYPE_TRANSPARENT_LABEL: {
        SetTextColor(dc, colourOf(u.def.text_colour, GetSysColor(COLOR_BTNTEXT)));
        const std::wstring text = displayed(u.text);
        DrawTextW(dc, text.c_str(), int(text.size()), &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    default:
        break;
    }
    DeleteDC(source);
}

void MainWindow::paint(HDC dc, const RECT &client) {
    FillRect(dc, &client, background_);
    const Unit &self = units_.front();
    if (auto f = frames_.find(&self); f != frames_.end() && !f->second->normal.empty()) {
        // One tiled fill, across the width from the top edge, unscaled.
        const Frames &frames = *f->second;
        HDC source = CreateCompatibleDC(dc);
        const int h = std::min<int>(client.bottom, frames.height);
        for (int x = 0; x < client.right && frames.width > 0; x += frames.width)
            blend(dc, source, frames.normal.front(), x, 0, frames.width, h, frames.width, h);
        DeleteDC(source);
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    for (const Unit *u : paintOrder_) {
        if (!shown(*u) || u->edit)
            continue;
        const Box at = absolute(*u);
        if (at.width <= 0 || at.height <= 0)
            continue;
        // A child never paints outside its parent.
        HRGN clip = CreateRectRgn(at.left, at.top, at.left + at.width, at.top + at.height);
        SelectClipRgn(dc, clip);
        Box full = at;
        if (u->def.parent != 0) {
            // Pictures keep their own origin when the parent cuts them.
            Box unclipped{u->geometry.left, u->geometry.top, std::max(0, u->geometry.width),
                          std::max(0, u->geometry.height)};
            for (const Unit *p = unitById(u->def.parent); p && p->def.id != KC_WINDOW_UNIT;
                 p = unitById(p->def.parent)) {
                unclipped.left += p->geometry.left;
                unclipped.top += p->geometry.top;
            }
            full = unclipped;
        }
        paintUnit(dc, *u, full);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    SelectObject(dc, oldFont);
}

void MainWindow::startAnimations() {
    for (size_t i = 0; i < units_.size(); ++i) {
        auto f = frames_.find(&units_[i]);
        if (f != frames_.end() && units_[i].def.type == KC_TYPE_PICTURE &&
            f->second->normal.size() > 1)
            SetTimer(window_, kFirstAnimationTimer + i, UINT(f->second->delaysMs[0]), nullptr);
    }
}

void MainWindow::advance(size_t index) {
    if (index >= units_.size())
        return;
    auto f = frames_.find(&units_[index]);
    if (f == frames_.end())
        return;
    Frames &frames = *f->second;
    frames.current = (frames.current + 1) % frames.normal.size();
    const Box at = absolute(units_[index]);
    const RECT r{at.left, at.top, at.left + at.width, at.top + at.height};
    InvalidateRect(window_, &r, FALSE);
    SetTimer(window_, kFirstAnimationTimer + index, UINT(frames.delaysMs[frames.current]), nullptr);
}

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

void MainWindow::tab(bool back) {
    std::vector<Unit *> order;
    for (Unit *u : tabOrder())
        if (shown(*u))
            order.push_back(u);
    if (order.empty())
        return;
    const HWND focus = GetFocus();
    size_t at = order.size();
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
        SendMessageW(u->edit, EM_SETSEL, 0, -1);
    } else {
        SetFocus(window_);
        setFocusedLabel(u->def.id);
    }
}

bool MainWindow::preTranslate(const MSG &msg) {
    if (msg.message != WM_KEYDOWN || (msg.hwnd != window_ && GetParent(msg.hwnd) != window_))
        return false;
    if (msg.wParam == VK_TAB) {
        tab(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    const bool repeat = msg.lParam & (1 << 30);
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

void MainWindow::pointer(UINT message, POINT at, WPARAM keys) {
    const int32_t buttons = buttonsOf(keys);
    // While the left button is held, the unit that took it hears the pointer.
    const uint32_t id = pressed_ ? pressed_ : unitAt(at);
    Unit *u = unitById(id);
    if (!u)
        return;
    const Box box = u->def.id == KC_WINDOW_UNIT ? Box{0, 0, size().cx, size().cy} : absolute(*u);
    const bool inside = box.contains(at.x, at.y);
    const int32_t x = at.x - box.left, y = at.y - box.top;
    switch (message) {
    case WM_MOUSEMOVE: {
        if (!tracking_) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
            tracking_ = TrackMouseEvent(&track);
        }
        if (mayMove_ && (keys & MK_LBUTTON)) {
            POINT now;
            GetCursorPos(&now);
            const int dx = now.x - pressScreen_.x, dy = now.y - pressScreen_.y;
            if (!moving_ && std::abs(dx) + std::abs(dy) >= GetSystemMetrics(SM_CXDRAG))
                moving_ = true;
            if (moving_) {
                move(windowAtPress_.x + dx, windowAtPress_.y + dy);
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
        SetCapture(window_);
        pressed_ = id;
        mayMove_ = movesWindow(*u);
        moving_ = false;
        GetCursorPos(&pressScreen_);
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
        if (inside && !pressed_)
            dispatch_(id, KC_EVENT_RIGHT_RELEASED, x, y, buttons);
        break;
    case WM_LBUTTONUP: {
        const bool moved = moving_;
        pressed_ = 0;
        mayMove_ = moving_ = false;
        ReleaseCapture();
        InvalidateRect(window_, nullptr, FALSE);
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

LRESULT MainWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        RECT client;
        GetClientRect(window_, &client);
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                                std::max<LONG>(1, client.bottom));
        HGDIOBJ old = SelectObject(buffer, bitmap);
        paint(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(window_, &ps);
        // For the start-up benchmark only: noted once the frame is out.
        static const bool notePaint = std::getenv("ROZORAV_NOTE_FIRST_PAINT") != nullptr;
        if (notePaint && !painted_)
            PostMessageW(window_, kNoteFirstPaint, 0, 0);
        painted_ = true;
        return 0;
    }
    case kNoteFirstPaint:
        GdiFlush();
        noteFirstPaint();
        return 0;
    case WM_TIMER:
        if (w >= kFirstAnimationTimer)
            advance(w - kFirstAnimationTimer);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        pointer(message, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, w);
        return 0;
    case WM_CAPTURECHANGED:
        pressed_ = 0;
        mayMove_ = moving_ = false;
        return 0;
    case WM_MOUSELEAVE: {
        tracking_ = false;
        recheckHover();
        POINT at;
        GetCursorPos(&at);
        const HWND under = WindowFromPoint(at);
        // Into an edit box is not out of the window.
        if (under != window_ && !IsChild(window_, under))
            dispatch_(KC_WINDOW_UNIT, KC_EVENT_POINTER_MOVED, 0, 0, 0);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // Maximised, the window fills the work area of its monitor, not the taskbar.
        auto *info = reinterpret_cast<MINMAXINFO *>(l);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
            info->ptMaxPosition = {monitor.rcWork.left - monitor.rcMonitor.left,
                                   monitor.rcWork.top - monitor.rcMonitor.top};
            info->ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                               monitor.rcWork.bottom - monitor.rcWork.top};
        }
        info->ptMinTrackSize = {1, 1};
        return 0;
    }
    case WM_MOVE:
    case WM_SIZE: {
        const int32_t now = state();
        if (now == KC_STATE_NORMAL && lastState_ == KC_STATE_MAXIMISED) {
            // Back from maximised the window stands where it stood before.
            const POINT place = onAScreen(POINT{normalPlace_.left, normalPlace_.top}, position());
            lastState_ = now;
            SetWindowPos(window_, nullptr, place.x, place.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        lastState_ = now;
        if (now == KC_STATE_NORMAL && IsWindowVisible(window_))
            GetWindowRect(window_, &normalPlace_);
        if (message == WM_SIZE && w != SIZE_MINIMIZED && onResized)
            onResized(SIZE{LOWORD(l), HIWORD(l)});
        recheckHover();
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_ACTIVATE:
        // The keyboard comes back to where it was when the window was left.
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus == window_ || IsChild(window_, focus))
                focusBeforeDeactivation_ = focus;
        } else if (focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_)) {
            SetFocus(focusBeforeDeactivation_);
        }
        return 0;
    case WM_CTLCOLOREDIT: {
        const HWND edit = reinterpret_cast<HWND>(l);
        const HDC dc = reinterpret_cast<HDC>(w);
        for (Unit &u : units_)
            if (u.edit == edit) {
                const COLORREF base = colourOf(u.backColour, RGB(255, 255, 255));
                SetTextColor(dc, readableOn(base, colourOf(u.def.text_colour, RGB(0, 0, 0))));
                SetBkColor(dc, base);
                HBRUSH &brush = editBrushes_[edit];
                if (brush)
                    DeleteObject(brush);
                brush = CreateSolidBrush(base);
                return reinterpret_cast<LRESULT>(brush);
            }
        break;
    }
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(w);
        POINT at{};
        DragQueryPoint(drop, &at);
        std::vector<std::string> paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
            if (auto gb18030 = rozorav::wide::pathFromWide(path))
                paths.push_back(std::move(*gb18030));
        }
        DragFinish(drop);
        // Files dropped while work runs would start a second command inside it.
        if (paths.empty() || jobRunning())
            return 0;
        const uint32_t target = unitAt(at);
        const Unit *u = unitById(target);
        const Box box = target == KC_WINDOW_UNIT || !u ? Box{} : absolute(*u);
        dropLater(target, std::move(paths), POINT{at.x - box.left, at.y - box.top});
        return 0;
    }
    case kDropReady: {
        std::unique_ptr<PendingDrop> pending(reinterpret_cast<PendingDrop *>(l));
        if (onFilesDropped)
            onFilesDropped(pending->unit, std::move(pending->paths), pending->at);
        return 0;
    }
    case WM_CLOSE: {
        // Maximised or minimised, the place to come back to is the normal one.
        rememberPlace(POINT{normalPlace_.left, normalPlace_.top});
        ShowWindow(window_, SW_HIDE);
        if (onClosed)
            onClosed();
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window_, message, w, l);
}

LRESULT MainWindow::handleEdit(HWND edit, UINT message, WPARAM w, LPARAM l) {
    Unit *u = nullptr;
    for (Unit &each : units_)
        if (each.edit == edit)
            u = &each;
    if (u) {
        const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        switch (message) {
        case WM_SETFOCUS:
            setFocusedLabel(0);
            break;
        case WM_MOUSEMOVE: {
            // The pointer may leave the window straight from a box at its edge.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, edit, 0};
            TrackMouseEvent(&track);
            recheckHover();
            dispatch_(u->def.id, KC_EVENT_POINTER_MOVED, x, y, buttonsOf(w));
            break;
        }
        case WM_MOUSELEAVE: {
            POINT at;
            GetCursorPos(&at);
            const HWND under = WindowFromPoint(at);
            if (under != window_ && !IsChild(window_, under))
                dispatch_(KC_WINDOW_UNIT, KC_EVENT_POINTER_MOVED, 0, 0, 0);
            break;
        }
        case WM_LBUTTONUP: {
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
