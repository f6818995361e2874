/*
 * Builds and runs the Win32 main window over the program's units. windowProc finds the MainWindow
 * through the pointer stored at WM_NCCREATE and hands it the window's messages; edit boxes are
 * subclassed so their messages reach handleEdit. The constructor's order matters: the window is
 * made first because icons, drops and the EDIT children all need its handle. makeControls decides
 * which units get controls and fills paintOrder_. absolute, shown and unitAt all walk the same
 * parent chain to place, hide and hit-test controls.
 */
#include "kernel/win32/main_window.h"

#include "kernel/win32/window_parts.h"
#include "wide_text.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>

namespace kcore {
namespace {

// Null before WM_NCCREATE and after the destructor clears it.
MainWindow *windowOf(HWND hwnd) {
    return reinterpret_cast<MainWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(l);
        // lpCreateParams is the `this` that makeWindow passes to CreateWindowExW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // window_ is set only when CreateWindowExW returns, so messages sent during creation fail this
    // check and go to DefWindowProcW.
    if (MainWindow *window = windowOf(hwnd); window && window->handle() == hwnd)
        return window->handle(message, w, l);
    return DefWindowProcW(hwnd, message, w, l);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR window) {
    // The reference data is the MainWindow pointer given to SetWindowSubclass.
    return reinterpret_cast<MainWindow *>(window)->handleEdit(hwnd, message, w, l);
}

// Where the window was last closed when a monitor still shows it there.
POINT startingPlace(POINT designed) {
    const std::optional<POINT> stored = rememberedPlace();
    return stored ? onAScreen(*stored, designed) : designed;
}

} // namespace

// COLORREF keeps red in the low byte, so 0x000000FF is red; any bit in the top byte, as in
// 0x01000000, picks the fallback.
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

bool tracksPointer(const Unit &u) {
    return u.def.type == KC_TYPE_WINDOW || u.def.type == KC_TYPE_LABEL ||
           u.def.type == KC_TYPE_EDIT;
}

bool movesWindow(const Unit &u) {
    // A picture counts only when it sits on the window itself at its very top.
    return u.def.type == KC_TYPE_WINDOW || u.def.type == KC_TYPE_TRANSPARENT_LABEL ||
           (u.def.type == KC_TYPE_PICTURE && u.def.parent == 0 && u.def.top == 0);
}

int32_t buttonsOf(WPARAM keys) {
    // The program's mask: left 1, right 2, middle 4.
    return ((keys & MK_LBUTTON) ? 1 : 0) | ((keys & MK_RBUTTON) ? 2 : 0) |
           ((keys & MK_MBUTTON) ? 4 : 0);
}

bool registerWindowClasses() {
    // Runs once; every later call returns that first result, a failure included.
    static const bool done = [] {
        // Makes the standard control classes, EDIT among them, available.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW window{};
        window.cbSize = sizeof(window);
        // Without CS_DBLCLKS the window would receive no double-click messages.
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
        // When the window class fails, the eye class is not tried.
        return RegisterClassExW(&window) != 0 && RegisterClassExW(&eye) != 0;
    }();
    return done;
}

MainWindow::MainWindow(std::vector<Unit> &units, const std::vector<kc_picture> &icons,
                       UnitDispatch dispatch)
    : units_(units), dispatch_(std::move(dispatch)) {
    // makeWindow must come before the steps after it, which all use window_.
    registerWindowClasses();
    makeWindow();
    setIcons(icons);
    DragAcceptFiles(window_, TRUE);
    decodePictures();
    makeControls();
    startAnimations();
}

void MainWindow::makeWindow() {
    Unit &self = units_.front();
    const POINT place = startingPlace(POINT{self.def.left, self.def.top});
    // A negative height asks for a 12-unit character height rather than a 12-unit cell.
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                        L"Microsoft YaHei");
    window_ =
        CreateWindowExW(0, kWindowClass, L"Rozorav",
                        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                        place.x, place.y, std::max(1, self.def.width), std::max(1, self.def.height),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // The first normal place is the created rectangle.
    GetWindowRect(window_, &normalPlace_);
    setBackColour(self.backColour);
}

void MainWindow::makeControls() {
    // Children are made after their parents whatever the list order; the
    // earlier of two siblings is painted later, so it shows on top.
    std::map<uint32_t, bool> made{{0u, true}};
    std::vector<Unit *> order;
    // Two passes make a child listed before its parent. With the list order grandchild, child,
    // parent, the first pass makes only the parent and the second only the child, so the
    // grandchild gets no control.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 1; i < units_.size(); ++i) {
            Unit &u = units_[i];
            // An id already made is skipped, so only the first of two units sharing an id gets a
            // control.
            if (made.count(u.def.id) || u.def.type == KC_TYPE_DIALOG || !made.count(u.def.parent))
                continue;
            made[u.def.id] = true;
            u.visible = u.def.flags & KC_UNIT_VISIBLE;
            order.push_back(&u);
        }
    const std::function<void(uint32_t)> stack = [&](uint32_t parent) {
        // Walks the list backwards, each unit followed by its own subtree, so parents paint before
        // children. Under the window, siblings A then B become paintOrder_ B, A, and A paints
        // last, on top.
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
        const bool secret = u->secret != 0;
        // Every EDIT is a child of the window itself, not of its unit's parent; it starts with
        // zero size and placeEdit puts it at its clipped absolute box.
        u->edit = CreateWindowExW(0, L"EDIT", displayed(u->text).c_str(),
                                  WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | ES_AUTOHSCROLL |
                                      (secret ? ES_PASSWORD : 0),
                                  0, 0, 0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(u->edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        SetWindowSubclass(u->edit, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
        if (secret)
            addEye(u->edit);
        placeEdit(*u);
    }
    // The window opens with the keyboard in the first edit box of the list.
    for (Unit *u : order)
        if (u->edit && (u->def.flags & KC_UNIT_FOCUSABLE)) {
            // Only remembered here; show() gives it the keyboard.
            focusBeforeDeactivation_ = u->edit;
            break;
        }
}

MainWindow::~MainWindow() {
    if (window_) {
        // Cleared first, so messages sent during destruction go to DefWindowProcW and not to a
        // half-destroyed object.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    // The EDIT children die with their parent window, while the units outlive it.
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
    // The client area, while position() gives the outer rectangle.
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
    // A minimised window reads as minimised even when it was maximised before.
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
    // Invalidated without erasing the background.
    InvalidateRect(window_, nullptr, FALSE);
}

Unit *MainWindow::unitById(uint32_t id) const {
    for (Unit &u : units_)
        if (u.def.id == id)
            return &u;
    return nullptr;
}

Box MainWindow::absolute(const Unit &u) const {
    // Negative sizes count as 0.
    Box box{u.geometry.left, u.geometry.top, std::max(0, u.geometry.width),
            std::max(0, u.geometry.height)};
    // Each step adds the parent's offset, then clips against the parent, whose geometry is in its
    // own parent's coordinates. A child at 10,10 sized 50 by 50 in a parent at 100,100 sized 40 by
    // 40 becomes 110,110, clipped to 30 by 30. An unknown parent ends the walk.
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
    // The window unit's own flag is never read.
    for (const Unit *p = &u; p && p->def.id != KC_WINDOW_UNIT; p = unitById(p->def.parent))
        if (!p->visible)
            return false;
    return true;
}

void MainWindow::placeEdit(Unit &u) {
    const Box at = absolute(u);
    SetWindowPos(u.edit, nullptr, at.left, at.top, at.width, at.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown(u) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // The eye is the edit's only child window: a square as tall as the client area at its right
    // end, with a matching right margin so typing never runs under it.
    if (HWND eye = GetWindow(u.edit, GW_CHILD)) {
        RECT inner;
        GetClientRect(u.edit, &inner);
        const int side = inner.bottom;
        SetWindowPos(eye, nullptr, inner.right - side, 0, side, side, SWP_NOZORDER);
        SendMessageW(u.edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, side));
    }
}

void MainWindow::secretChanged(Unit &u) {
    if (!u.edit)
        return;
    HWND eye = GetWindow(u.edit, GW_CHILD);
    if (u.secret && !eye) {
        addEye(u.edit);
        placeEdit(u);
    } else if (!u.secret && eye) {
        DestroyWindow(eye);
        // With the eye gone, the content is left showing.
        showSecret(u.edit, true);
        SendMessageW(u.edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    }
}

void MainWindow::unitChanged(Unit &u) {
    if (u.edit)
        placeEdit(u);
    // The whole window is repainted, because painted controls may overlap anywhere; the pointer
    // may now lie over a different unit.
    InvalidateRect(window_, nullptr, FALSE);
    recheckHover();
}

std::wstring MainWindow::editText(const Unit &u) const {
    if (!u.edit)
        return displayed(u.text);
    // One more than the length, for the terminating null; the result is then cut to the count
    // actually copied.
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
    // Topmost first, reverse of paint order; hidden units are passed over, and a point over no
    // control belongs to the window's own unit.
    for (auto it = paintOrder_.rbegin(); it != paintOrder_.rend(); ++it) {
        const Unit &u = **it;
        if (shown(u) && absolute(u).contains(client.x, client.y))
            return u.def.id;
    }
    return KC_WINDOW_UNIT;
}

} // namespace kcore
