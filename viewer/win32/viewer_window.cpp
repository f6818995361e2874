/*
 * Runs the viewer's window on Windows: the registered window procedure finds the ViewerWindow
 * through the window's user data and hands each message to handleMessage. Keys, the wheel and
 * dragging change zoom_, which paint uses to place the picture. showCurrent asks for a password
 * when the session has none and starts job_, whose worker restores and decodes the file with WIC.
 * The worker's end posts kOpenedMessage, so showOpened takes the result on the window's thread.
 * WM_DESTROY clears the window handle, and later steps check it, so a result that comes after
 * closing is dropped.
 */
#include "viewer/win32/win_viewer_window.h"

#include "viewer/core/viewer_texts.h"
#include "viewer/win32/password_box.h"

#include "wide_text.h"

#include <windowsx.h>

#include <cmath>

namespace rozorav::viewer {
namespace {

constexpr wchar_t kWindowClass[] = L"RozoravViewWindow";
constexpr COLORREF kTextColour = RGB(230, 230, 230);
constexpr UINT_PTR kAnimationTimer = 1;
// Posted, not sent, so the window's own thread handles it in its message loop.
constexpr UINT kOpenedMessage = WM_APP + 1; // the worker's result waits

// COM on the worker's thread, for WIC, as long as it decodes.
class ComOnThisThread {
  public:
    // When CoInitializeEx fails, ready_ stays false and the destructor makes no unbalanced
    // CoUninitialize.
    ComOnThisThread() : ready_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComOnThisThread() {
        if (ready_)
            CoUninitialize();
    }
    ComOnThisThread(const ComOnThisThread &) = delete;
    ComOnThisThread &operator=(const ComOnThisThread &) = delete;

  private:
    bool ready_;
};

std::wstring wide(const std::string &utf8) {
    return wide::toWide(utf8, wide::kUtf8).value_or(L"");
}

// ViewerWindow::background holds red, green and blue as 0xRRGGBB; 0x112233, for instance, gives
// RGB(0x11, 0x22, 0x33).
COLORREF backgroundColour() {
    const uint32_t c = ViewerWindow::background;
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

void registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    // The whole client area is repainted on resize, since fitting and placing depend on its size.
    kind.style = CS_HREDRAW | CS_VREDRAW;
    kind.lpfnWndProc = procedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.lpszClassName = kWindowClass;
    RegisterClassExW(&kind); // a second registration fails harmlessly
}

} // namespace

// job_'s callback runs on the worker's thread, so it reads the handle through
// tellWhenOpened_.load(), which the window's thread writes.
ViewerWindow::ViewerWindow(ViewSession &session, PasswordAsker ask, bool quitWhenClosed)
    : session_(session), ask_(std::move(ask)), quitWhenClosed_(quitWhenClosed),
      job_([this] { PostMessageW(tellWhenOpened_.load(), kOpenedMessage, 0, 0); }) {
    if (!ask_)
        ask_ = [this](bool again) { return askPassword(window_, session_.language(), again); };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerWindowClass(instance, procedure);
    // this goes in as the creation parameter; procedure stores it and sets window_ while
    // CreateWindowExW runs, which is why tellWhenOpened_ is set only afterwards.
    CreateWindowExW(0, kWindowClass,
                    wide(viewerText(session_.language(), ViewerText::windowTitle)).c_str(),
                    WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 976, 759, nullptr, nullptr,
                    instance, this);
    tellWhenOpened_ = window_;
}

ViewerWindow::~ViewerWindow() {
    if (window_) {
        // Destroying the window from the destructor must not post a quit to the loop.
        quitWhenClosed_ = false;
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK ViewerWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the creation parameter; messages before it find no user data and go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto *self =
            static_cast<ViewerWindow *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
    }
    auto *self = reinterpret_cast<ViewerWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT ViewerWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        paint(dc);
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // paint() covers every pixel
    case WM_KEYDOWN:
        if (keyDown(wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        // The capture keeps mouse moves coming while the button is held outside the window.
        dragFrom_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetCapture(window_);
        return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            const POINT to{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Each move passes the step since the last one: from (100, 50) to (110, 45) drags by
            // 10 and -5.
            zoom_.drag(to.x - dragFrom_.x, to.y - dragFrom_.y, pictureSize(), viewExtent());
            dragFrom_ = to;
            redraw();
        }
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL: {
        const Extent picture = pictureSize(), view = viewExtent();
        // Only the sign counts: one zoom step per wheel message, whatever the delta's size.
        if (GET_WHEEL_DELTA_WPARAM(wParam) > 0)
            zoom_.zoomIn(picture, view);
        else if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
            zoom_.zoomOut(picture, view);
        redraw();
        return 0;
    }
    case WM_TIMER:
        if (wParam == kAnimationTimer && showsAnimation()) {
            // Each tick shows the next frame, wrapping after the last, and sets the timer again
            // with that frame's own delay.
            frame_ = (frame_ + 1) % picture_->frameCount();
            SetTimer(window_, kAnimationTimer, picture_->delayMs(frame_), nullptr);
            redraw();
            return 0;
        }
        break;
    case kOpenedMessage:
        showOpened();
        return 0;
    case WM_DESTROY: {
        stopAnimation();
        tellWhenOpened_ = nullptr; // a result still to come waits in the job, dropped with it
        HWND gone = window_;
        // With no user data, procedure sends any later message straight to DefWindowProcW.
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        window_ = nullptr;
        picture_.reset(); // its pixels are wiped as it goes
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

bool ViewerWindow::keyDown(WPARAM key) {
    // The extents serve the zoom keys, which share the redraw below; navigation and Escape return
    // without it, and an unknown key returns false for DefWindowProcW.
    const Extent picture = pictureSize(), view = viewExtent();
    switch (key) {
    case VK_RIGHT:
    case VK_NEXT:
        showNext();
        return true;
    case VK_LEFT:
    case VK_PRIOR:
        showPrevious();
        return true;
    case VK_ADD:
    case VK_OEM_PLUS:
        zoom_.zoomIn(picture, view);
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        zoom_.zoomOut(picture, view);
        break;
    case '1':
    case VK_NUMPAD1:
        zoom_.actualSize();
        break;
    case '0':
    case VK_NUMPAD0:
    case 'F':
        zoom_.fit();
        break;
    case VK_ESCAPE:
        // WM_DESTROY then clears the window and, for the main window, posts the quit.
        DestroyWindow(window_);
        return true;
    default:
        return false;
    }
    redraw();
    return true;
}

bool ViewerWindow::takePassword(bool again) {
    // False only when the asker gives up; otherwise the password is passed to the session, then
    // wiped here.
    std::optional<std::string> password = ask_(again);
    if (!password)
        return false;
    session_.setPassword(*password);
    jobs::wipe(password->data(), password->size());
    return true;
}

void ViewerWindow::setTitle(const std::string &utf8) {
    if (window_)
        SetWindowTextW(window_, wide(utf8).c_str());
}

void ViewerWindow::showCurrent() {
    // Nothing happens without a window or while the worker reads the session.
    if (!window_ || job_.busy())
        return;
    stopAnimation();
    picture_.reset(); // the last picture's pixels are wiped first
    setTitle(session_.title());
    zoom_.fit();
    // The password is asked for only when the session has none; giving up the first time closes
    // the window.
    if (!session_.hasPassword() && !takePassword(false)) {
        DestroyWindow(window_);
        return;
    }
    startOpening();
}

void ViewerWindow::startOpening() {
    message_ = viewerText(session_.language(), ViewerText::decrypting);
    // Paints the message at once, before the worker takes over.
    redraw(true);
    job_.start([this] {
        // The restored bytes go, wiped, as soon as they are decoded.
        return openCurrent<WicPicture>(session_, [](jobs::SecretText bytes) {
            // COM lives on the worker's thread only while these bytes are decoded.
            const ComOnThisThread com;
            return std::make_unique<WicPicture>(bytes, background);
        });
    });
}

void ViewerWindow::showOpened() {
    std::optional<Opened<WicPicture>> result = job_.take();
    if (!result || !window_)
        return; // what the worker brought is wiped as it goes
    // A refused password keeps the result's message, asks again with the prompt saying so, and
    // starts over; giving up falls through and shows what the result holds.
    if (result->wrongPassword) {
        message_ = result->message;
        if (takePassword(true)) {
            startOpening();
            return;
        }
    }
    picture_ = std::move(result->picture);
    if (picture_) {
        message_.clear();
        startAnimation();
    } else {
        message_ = result->message;
    }
    redraw();
}

void ViewerWindow::startAnimation() {
    frame_ = 0;
    // Only an animation gets the timer, first with frame 0's delay.
    if (showsAnimation())
        SetTimer(window_, kAnimationTimer, picture_->delayMs(0), nullptr);
}

void ViewerWindow::stopAnimation() {
    // KillTimer needs the handle; frame_ returns to 0 either way.
    if (window_)
        KillTimer(window_, kAnimationTimer);
    frame_ = 0;
}

void ViewerWindow::showNext() {
    if (job_.busy())
        return; // the worker reads the session
    session_.next();
    showCurrent();
}

void ViewerWindow::showPrevious() {
    if (job_.busy())
        return;
    session_.previous();
    showCurrent();
}

Extent ViewerWindow::pictureSize() const {
    return showsPicture() ? Extent{picture_->width(), picture_->height()} : Extent{};
}

Extent ViewerWindow::viewExtent() const {
    RECT area{};
    if (window_)
        GetClientRect(window_, &area);
    return {int(area.right - area.left), int(area.bottom - area.top)};
}

double ViewerWindow::scale() const {
    return zoom_.scale(pictureSize(), viewExtent());
}

void ViewerWindow::redraw(bool now) {
    if (!window_)
        return;
    // FALSE skips erasing; with now, UpdateWindow paints straight away instead of waiting for the
    // loop.
    InvalidateRect(window_, nullptr, FALSE);
    if (now)
        UpdateWindow(window_);
}

void ViewerWindow::paint(HDC dc) const {
    const Extent view = viewExtent();
    RECT area{0, 0, view.width, view.height};
    // The client area is filled first; the picture or the message goes over it.
    HBRUSH brush = CreateSolidBrush(backgroundColour());
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    if (showsPicture()) {
        const double s = scale();
        const Placement place = zoom_.place(pictureSize(), view);
        const long left = std::lround(place.left), top = std::lround(place.top);
        const long width = std::lround(place.width), height = std::lround(place.height);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = picture_->width();
        info.bmiHeader.biHeight = -picture_->height(); // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Shrinking averages pixels; at 1:1 and above each one is copied as it is.
        SetStretchBltMode(dc, s < 1.0 ? HALFTONE : COLORONCOLOR);
        // HALFTONE needs the brush origin set after the mode is chosen.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        // The whole current frame, frame_, is stretched into the placed rectangle.
        StretchDIBits(dc, int(left), int(top), int(width), int(height), 0, 0, picture_->width(),
                      picture_->height(), picture_->pixels(frame_), &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = wide(message_);
    RECT measured{20, 0, view.width - 20, 0};
    // DT_CALCRECT only measures: the wrapped height within 20-pixel margins.
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const long textHeight = measured.bottom - measured.top;
    // The text is centred on height: in a 600-pixel view, 40 pixels of text fill 280 to 320.
    RECT band{20, (view.height - textHeight) / 2, view.width - 20, (view.height + textHeight) / 2};
    DrawTextW(dc, text.c_str(), -1, &band, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, oldFont);
}

} // namespace rozorav::viewer
