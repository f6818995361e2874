/*
 * Runs a job on a worker thread while the window's thread keeps handling messages, and returns
 * only after the job has ended. The worker reports progress into atomics that the waiting loop
 * reads on each tick. After a delay, a thin child strip along the window's bottom edge shows the
 * fraction done, or a moving piece when the total is unknown. Meanwhile a subclass shows the busy
 * cursor over the window's client area. A WM_QUIT seen while waiting is held back and posted again
 * once the job has ended.
 */
#include "kernel/win32/win_background_job.h"
#include "kernel/core/window_policy.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace kcore {
namespace {

// Set and cleared only by runJob; jobRunning may read it from any thread.
std::atomic<bool> running{false};

void translateAndDispatch(const MSG &msg) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Each message pulled while waiting goes through this; setMessageHandler with null restores
// translate-and-dispatch.
MessageHandler handleMessage = translateAndDispatch;

// What the worker reports, read by the window's thread as it waits.
struct Shared {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
};

// The progress callback handed to the job, with `token` pointing at runJob's Shared. The relaxed
// stores are read independently, so the loop may briefly pair one report's `done` with another's
// `total`; the min(1.0) there bounds the fraction.
void report(void *token, uint64_t done, uint64_t total) {
    auto *shared = static_cast<Shared *>(token);
    shared->done.store(done, std::memory_order_relaxed);
    shared->total.store(total, std::memory_order_relaxed);
}

// An arrow with a small hourglass: the window still answers meanwhile.
HCURSOR busyCursor() {
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING));
}

namespace stripRule = policy::progress_strip;

// The strip's state, kept in its window: the part done in thousandths, or -1
// while the whole is unknown and a short piece runs along it, `elapsedMs`
// after the job began.
struct StripState {
    // Read by paint through a window property; stays 0 until the first set.
    LONG_PTR thousandths = 0;
    long long elapsedMs = 0;
};

constexpr wchar_t kStateProperty[] = L"RozoravStripState";

LRESULT CALLBACK stripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        return HTTRANSPARENT; // clicks reach what lies beneath
    case WM_ERASEBKGND:
        // Claims the erase as done; WM_PAINT fills the whole client rect, so skipping the erase
        // avoids flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(strip, &ps);
        RECT r;
        GetClientRect(strip, &r);
        const int width = r.right;
        // With no property, before SetPropW or after removal, the strip paints as an empty track.
        const auto *state = reinterpret_cast<const StripState *>(GetPropW(strip, kStateProperty));
        const LONG_PTR thousandths = state ? state->thousandths : 0;
        HBRUSH track = CreateSolidBrush(stripRule::kTrackColour);
        HBRUSH done = CreateSolidBrush(stripRule::kDoneColour);
        FillRect(dc, &r, track);
        RECT part = r;
        if (thousandths >= 0) {
            // E.g. width 300 and 250 thousandths fill 75 pixels.
            part.right = static_cast<LONG>(width * thousandths / 1000);
        } else {
            part.left = stripRule::runningPieceLeft(state ? state->elapsedMs : 0, width);
            part.right = part.left + stripRule::runningPieceWidth(width);
        }
        FillRect(dc, &part, done);
        // Brushes are created per paint and deleted before returning.
        DeleteObject(track);
        DeleteObject(done);
        EndPaint(strip, &ps);
        return 0;
    }
    }
    return DefWindowProcW(strip, message, wParam, lParam);
}

void registerStripClass() {
    // The lambda runs once per process. If no window can then be created, strip_ stays null and
    // every method does nothing.
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = stripProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = busyCursor();
        c.lpszClassName = kProgressStripClass;
        return RegisterClassExW(&c) != 0;
    }();
    (void)registered;
}

// The thin bar along the window's bottom edge, over its other children.
class ProgressStrip {
  public:
    explicit ProgressStrip(HWND window) : window_(window) {
        registerStripClass();
        strip_ = CreateWindowExW(0, kProgressStripClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0,
                                 0, window, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!strip_)
            return;
        // Attached before the strip is shown, so its first paint finds the state.
        SetPropW(strip_, kStateProperty, &state_);
        SetWindowLongPtrW(strip_, GWLP_USERDATA, 0);
        place();
        ShowWindow(strip_, SW_SHOWNA);
    }
    // Skips destruction when the strip has already gone, e.g. destroyed along with its parent.
    ~ProgressStrip() {
        if (strip_ && IsWindow(strip_)) {
            RemovePropW(strip_, kStateProperty);
            DestroyWindow(strip_);
        }
    }
    ProgressStrip(const ProgressStrip &) = delete;
    ProgressStrip &operator=(const ProgressStrip &) = delete;

    // Called each tick, so the strip follows resizes of the window; HWND_TOP keeps it above the
    // other children.
    void place() {
        if (!strip_ || !IsWindow(window_))
            return;
        RECT r;
        GetClientRect(window_, &r);
        SetWindowPos(strip_, HWND_TOP, 0, r.bottom - stripRule::kHeight, r.right,
                     stripRule::kHeight, SWP_NOACTIVATE);
    }
    // Truncates: 0.9996 becomes 999 thousandths.
    void setFraction(double fraction) { set(static_cast<LONG_PTR>(fraction * 1000), 0); }
    void setRunning(long long elapsedMs) { set(-1, elapsedMs); }

  private:
    void set(LONG_PTR thousandths, long long elapsedMs) {
        if (!strip_ || !IsWindow(strip_))
            return;
        // Repaints only on change. In the running mode `elapsedMs` differs every tick, so the
        // piece moves each tick.
        if (thousandths != state_.thousandths || elapsedMs != state_.elapsedMs) {
            state_.thousandths = thousandths;
            state_.elapsedMs = elapsedMs;
            SetWindowLongPtrW(strip_, GWLP_USERDATA, thousandths);
            InvalidateRect(strip_, nullptr, FALSE);
        }
    }
    HWND window_;
    HWND strip_ = nullptr;
    StripState state_;
};

// The busy cursor over the window while the job runs: the window's and its
// children's cursor requests are answered here first.
LRESULT CALLBACK busyCursorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    // Only the client area; borders keep their resize cursors.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        SetCursor(busyCursor());
        return TRUE;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The same ID installs and removes the subclass.
constexpr UINT_PTR kBusyCursorId = 0x524F5A;

// Asks for the cursor again where it is, so the right one shows at once.
void refreshCursor() {
    POINT p;
    if (GetCursorPos(&p))
        SetCursorPos(p.x, p.y);
}

} // namespace

void setMessageHandler(MessageHandler handler) {
    handleMessage = handler ? handler : translateAndDispatch;
}

bool jobRunning() {
    return running.load();
}

int32_t runJob(HWND window, kc_job job, void *context) {
    using Clock = std::chrono::steady_clock;
    Shared shared;
    running.store(true);
    // Removal later is attempted only when the install succeeded.
    const bool busy = window && SetWindowSubclass(window, busyCursorProc, kBusyCursorId, 0);
    refreshCursor();

    // Manual-reset, so the event stays signalled and the wait sees it even if the job ended before
    // the wait began.
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Captures locals by reference; worker.join below runs before they leave scope on every way
    // out of the loop.
    std::thread worker([&] {
        job(context, &report, &shared);
        SetEvent(ended);
    });

    const Clock::time_point start = Clock::now();
    std::optional<ProgressStrip> strip;
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        // A quit of the whole program stops the dispatching; the job still
        // has to end before its context goes away.
        const DWORD woke = quit ? WaitForSingleObject(ended, INFINITE)
                                : MsgWaitForMultipleObjectsEx(1, &ended, stripRule::kTickMs,
                                                              QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // A failed wait also leaves the loop; join still waits for the job.
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
            break;
        MSG msg;
        // Once WM_QUIT is seen, the remaining messages stay queued for the outer loop.
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            handleMessage(msg);
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // No strip during the first kDelayMs, so short jobs show none.
        if (!window || !IsWindow(window) || elapsed < stripRule::kDelayMs)
            continue;
        if (!strip)
            strip.emplace(window);
        strip->place();
        const uint64_t total = shared.total.load(std::memory_order_relaxed);
        const uint64_t done = shared.done.load(std::memory_order_relaxed);
        // A total of 0 means the whole is unknown, which selects the moving piece.
        if (total)
            strip->setFraction(std::min(1.0, double(done) / double(total)));
        else
            strip->setRunning(elapsed);
    }
    worker.join();
    CloseHandle(ended);
    // The strip goes before the subclass and the cursor refresh, so the final cursor reflects the
    // window without it.
    strip.reset();
    if (busy && IsWindow(window))
        RemoveWindowSubclass(window, busyCursorProc, kBusyCursorId);
    refreshCursor();
    running.store(false);
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return KC_OK;
}

} // namespace kcore
