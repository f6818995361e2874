/*
 * Tests the Win32 runJob. The job body runs off the window thread, and awaitFromJob polls from
 * there, while the calling thread keeps dispatching messages, shows a progress strip child and a
 * busy cursor, and removes both when the job ends. JobWindowTest creates a 300 by 200 popup window
 * whose static procedure records `kPing` in static atomics, because both the window thread and the
 * job thread touch those values. Job wraps a lambda so that each test can give runJob its own
 * body.
 */
#include "kernel/win32/win_background_job.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Falls in the WM_APP range, which is set aside for application messages and so cannot clash with
// system ones.
constexpr UINT kPing = WM_APP + 1;

// Waits on the job's thread until `condition` holds; false after ten seconds.
bool awaitFromJob(const std::function<bool()> &condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Polls every 5 ms, so a condition that never holds costs the test its ten seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A plain window of 300 by 200 client pixels that notes when it is pinged.
class JobWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = proc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"RozoravJobTestWindow";
        // The result is ignored: from the second test onward the class already exists, the call
        // fails, and CreateWindowExW uses the earlier registration, which has the same procedure.
        RegisterClassExW(&c);
        window = CreateWindowExW(0, c.lpszClassName, L"", WS_POPUP, 0, 0, 300, 200, nullptr,
                                 nullptr, c.hInstance, nullptr);
        ASSERT_NE(window, nullptr) << "no window: the tests need a display";
        // The flags are static and outlive each fixture, so every test starts by clearing them.
        pinged = false;
        runningWhenPinged = false;
    }
    void TearDown() override { DestroyWindow(window); }

    static LRESULT CALLBACK proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kPing) {
            // Records the job state on the window thread during dispatch, which proves the message
            // was handled while runJob was still running.
            runningWhenPinged = kcore::jobRunning();
            cursorWhenPinged = GetCursor();
            pinged = true;
            return 0;
        }
        return DefWindowProcW(w, message, wParam, lParam);
    }

    HWND strip() const {
        return FindWindowExW(window, nullptr, kcore::kProgressStripClass, nullptr);
    }
    LONG_PTR stripThousandths() const {
        HWND s = strip();
        // -2 means there is no strip; otherwise the strip keeps its progress in thousandths in
        // GWLP_USERDATA, with -1 for unknown before any report, and 1 of 4 giving 250.
        return s ? GetWindowLongPtrW(s, GWLP_USERDATA) : -2;
    }

    HWND window = nullptr;
    static inline std::atomic<bool> pinged{false};
    static inline std::atomic<bool> runningWhenPinged{false};
    static inline std::atomic<HCURSOR> cursorWhenPinged{nullptr};
};

// Runs a std::function as a job.
struct Job {
    std::function<void(kc_report_progress, void *)> body;
    static void run(void *context, kc_report_progress report, void *token) {
        static_cast<Job *>(context)->body(report, token);
    }
};

TEST_F(JobWindowTest, MessagesAreHandledWhileTheJobRuns) {
    bool handledDuringJob = false;
    Job job{[&](kc_report_progress, void *) {
        PostMessageW(window, kPing, 0, 0);
        // If runJob blocked without dispatching messages, this wait would time out after ten
        // seconds and the test would fail.
        handledDuringJob = awaitFromJob([] { return pinged.load(); });
    }};
    EXPECT_FALSE(kcore::jobRunning());
    EXPECT_EQ(kcore::runJob(window, &Job::run, &job), KC_OK);
    EXPECT_TRUE(handledDuringJob);
    EXPECT_TRUE(runningWhenPinged);
    EXPECT_FALSE(kcore::jobRunning());
}

TEST_F(JobWindowTest, StripShowsTheReportedProgressAlongTheBottomThenGoes) {
    bool unknownShown = false, quarterShown = false;
    RECT stripRect{};
    Job job{[&](kc_report_progress report, void *token) {
        unknownShown = awaitFromJob([&] { return stripThousandths() == -1; });
        report(token, 1, 4);
        quarterShown = awaitFromJob([&] { return stripThousandths() == 250; });
        GetWindowRect(strip(), &stripRect);
        // Converts the screen rectangle into the window's client coordinates: the strip spans the
        // full 300 pixel width and the bottom 4 of the 200 pixels, from 196 to 200.
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT *>(&stripRect), 2);
    }};
    kcore::runJob(window, &Job::run, &job);
    EXPECT_TRUE(unknownShown);
    EXPECT_TRUE(quarterShown);
    EXPECT_EQ(stripRect.left, 0);
    EXPECT_EQ(stripRect.top, 196);
    EXPECT_EQ(stripRect.right, 300);
    EXPECT_EQ(stripRect.bottom, 200);
    EXPECT_EQ(strip(), nullptr);
}

// Asks the window for its cursor as the system does when the mouse moves over
// it; true when the window chose one itself.
bool answersCursor(HWND window) {
    // The test window's own procedure passes WM_SETCURSOR to DefWindowProcW, and the test expects
    // false from it outside a job.
    return SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                        MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) != 0;
}

TEST_F(JobWindowTest, BusyCursorOverTheWindowOnlyWhileTheJobRuns) {
    bool answeredDuringJob = false;
    HCURSOR cursorDuringJob = nullptr;
    Job job{[&](kc_report_progress, void *) {
        answeredDuringJob = answersCursor(window);
        PostMessageW(window, kPing, 0, 0);
        awaitFromJob([] { return pinged.load(); });
        cursorDuringJob = cursorWhenPinged;
    }};
    kcore::runJob(window, &Job::run, &job);
    EXPECT_TRUE(answeredDuringJob);
    // LoadCursorW with a null instance returns a shared handle for a system cursor, so comparing
    // handles is enough.
    EXPECT_EQ(cursorDuringJob, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING)));
    EXPECT_FALSE(answersCursor(window));
}

std::atomic<bool> threadMessageSeen{false};

void noteThreadMessages(const MSG &msg) {
    // A message posted to the thread arrives with no window handle, so only the test's own thread
    // ping matches.
    if (!msg.hwnd && msg.message == kPing)
        threadMessageSeen = true;
}

TEST(BackgroundJob, MessagesGoThroughTheLoopsOwnHandling) {
    const DWORD windowThread = GetCurrentThreadId();
    threadMessageSeen = false;
    // Installs the handler that runJob's loop calls for each message; it is cleared straight after
    // the job so that later tests run without it.
    kcore::setMessageHandler(&noteThreadMessages);
    bool seenDuringJob = false;
    Job job{[&](kc_report_progress, void *) {
        PostThreadMessageW(windowThread, kPing, 0, 0);
        seenDuringJob = awaitFromJob([] { return threadMessageSeen.load(); });
    }};
    // With no window there is nothing to draw a strip on; the job must still run, and its reports
    // must still be accepted.
    kcore::runJob(nullptr, &Job::run, &job);
    kcore::setMessageHandler(nullptr);
    EXPECT_TRUE(seenDuringJob);
}

TEST(BackgroundJob, RunsWithoutAWindow) {
    bool ran = false;
    Job job{[&](kc_report_progress report, void *token) {
        report(token, 2, 2);
        ran = true;
    }};
    EXPECT_EQ(kcore::runJob(nullptr, &Job::run, &job), KC_OK);
    EXPECT_TRUE(ran);
}

} // namespace
