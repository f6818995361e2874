// The viewer's window on Windows: the current protected file's picture,
// fitted or zoomed, or a message saying why there is none. The same keys as
// on Linux: Right/Page Down next, Left/Page Up previous, + and - (and the
// wheel) zoom, 1 one to one, 0 or F fit, Escape closes; dragging moves a
// picture larger than the window.
//
// The key derivation, the restore and the decoding run on a worker's thread
// while the window says so and stays responsive; going to another file is
// ignored meanwhile, and closing drops what the worker brings.
#pragma once

#include "viewer/core/open_worker.h"
#include "viewer/core/opening.h"
#include "viewer/core/view_session.h"
#include "viewer/core/zoom.h"
#include "viewer/win32/wic_picture.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rozorav::viewer {

class ViewerWindow {
  public:
    // Asks for the password as UTF-8 (`again`: the last one did not fit);
    // nullopt when the user gives up. The window wipes what it is given.
    using PasswordAsker = std::function<std::optional<std::string>(bool again)>;

    // Makes the window (not shown yet). `ask` defaults to the password box;
    // tests answer through it. With `quitWhenClosed` closing the window ends
    // the thread's message loop.
    ViewerWindow(ViewSession &session, PasswordAsker ask = {}, bool quitWhenClosed = false);
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow &) = delete;
    ViewerWindow &operator=(const ViewerWindow &) = delete;

    HWND handle() const { return window_; }
    bool closed() const { return window_ == nullptr; }

    // Starts restoring and decoding the current file, asking for the
    // password first when none fits yet; the picture shows when the worker is
    // done (a message to the window). Closes the window when the first
    // password is refused (cancelled). Does nothing while a file is being
    // opened.
    void showCurrent();
    void showNext();
    void showPrevious();

    // What the window shows, for tests.
    bool showsPicture() const { return picture_ && picture_->isPicture(); }
    bool showsAnimation() const { return showsPicture() && picture_->frameCount() > 1; }
    size_t shownFrame() const { return frame_; }
    Extent pictureSize() const;
    double scale() const;
    // Where the picture lands in the window.
    Placement placement() const { return zoom_.place(pictureSize(), viewExtent()); }
    const std::string &message() const { return message_; } // UTF-8
    // True while a file is being opened on the worker's thread.
    bool busy() const { return job_.busy(); }

    // Draws what the window shows into `dc`, a surface of the client area's
    // size: for WM_PAINT, and for tests.
    void paint(HDC dc) const;

    static constexpr uint32_t background = 0x202020; // 0x00RRGGBB

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool keyDown(WPARAM key);
    void startOpening();
    void showOpened();
    bool takePassword(bool again);
    void setTitle(const std::string &utf8);
    Extent viewExtent() const;
    void redraw(bool now = false);
    void startAnimation();
    void stopAnimation();

    ViewSession &session_;
    PasswordAsker ask_;
    bool quitWhenClosed_;
    HWND window_ = nullptr;
    std::unique_ptr<WicPicture> picture_;
    size_t frame_ = 0; // of an animation
    Zoom zoom_;
    std::string message_;
    POINT dragFrom_{};
    std::atomic<HWND> tellWhenOpened_{nullptr}; // read by the worker
    // Last: it goes first, waiting for a worker that still uses the session.
    BackgroundJob<Opened<WicPicture>> job_;
};

} // namespace rozorav::viewer
