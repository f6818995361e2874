// The Win32 window as people use it, driven by the messages Windows sends.
#include "colour.h"
#include "gbk.h"
#include "kc_values.h"
#include "kernel/core/image_loader.h"
#include "kernel/core/toolkit.h"
#include "kernel/win32/win_session.h"
#include "kernel_calls.h"
#include "program_image_address.h"
#include "program_state.h"
#include "units.h"

#include "kernel/core/dropped_files.h"
#include "kernel/win32/message_boxes.h"
#include "kernel/win32/settings.h"
#include "kernel/win32/win_background_job.h"
#include "kernel/win32/win_dialogs.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

// This native call table is handed to loadProgram together with the program image. Its definition
// is linked in from C.
extern "C" const kc_native_table kc_native;

namespace {

namespace u = rozorav::unit;
using kcore::Session;
using rozorav::rgb;

// Loads the real program and runs its start routine for every test. SetUp sets the settings key,
// the answerers and the start-file source before start runs, so start sees only the test's own
// values. beforeShowing runs after the session has taken the parts and before start, so subclasses
// can bind handlers and name start files that start then acts on.
class Win32Window : public ::testing::Test {
  protected:
    void SetUp() override {
        // A key of the test's own: no place or choice from another test or the
        // user; every dialog is cancelled and every box closed, and recorded.
        settingsKey_ = L"Software\\Rozorav\\window-tests-" + std::to_wstring(GetCurrentProcessId());
        // Removing the key first means each run starts with no stored place or choice, even if a
        // key with this name was left over.
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey_.c_str());
        kcore::setSettingsKey(settingsKey_);
        kcore::setFileDialogAnswerer([this](kcore::FileDialogState &) {
            ++dialogsShown_;
            return false;
        });
        kcore::setMessageBoxAnswerer([this](const kcore::MessageBoxQuestion &q) {
            boxesShown_.push_back(q.text);
            return -1;
        });
        kcore::useToolkit(Session::get());
        std::string why;
        // A fatal failure in SetUp skips the test body, and TearDown still runs.
        ASSERT_TRUE(kcore::ensureApplication(&why)) << why;
        kcore::ProgramParts parts;
        ASSERT_TRUE(kcore::loadProgram(static_cast<const uint8_t *>(rozorav_program_image()),
                                       &kc_native, &parts, &why))
            << why;
        // The start handler is read here because parts is moved from on the next line.
        const kc_event_handler start = parts.start;
        ASSERT_TRUE(Session::get().take(std::move(parts), &why)) << why;
        // The test's own arguments are no files to open.
        kcore::setStartFileSource([this] { return startFiles_; });
        beforeShowing();
        // The program's own start routine, but for the message loop and the
        // end, which the test's own messages stand for.
        rozorav::services.message_loop = [](int32_t) { return int32_t{0}; };
        rozorav::services.exit = [](int32_t) {};
        start(0, 0, 0);
        pump();
    }
    void TearDown() override {
        // Shutdown comes first, then the session is reset. The pump that follows runs while the
        // recording answerers are still set, so any dialog or box raised during that drain is
        // still refused.
        rozorav::rozorav_shutdown();
        Session::get().reset();
        kcore::setStartFileSource({});
        pump();
        kcore::setFileDialogAnswerer({});
        kcore::setMessageBoxAnswerer({});
        kcore::setSettingsKey({});
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey_.c_str());
    }

    // Every queued message is handled through kcore::handleMessage, not DispatchMessage. The loop
    // returns as soon as the queue is empty, without waiting.
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            kcore::handleMessage(msg);
    }
    // Runs messages until `done` holds or about two seconds have passed.
    static bool waitFor(const std::function<bool()> &done) {
        // 200 rounds with waits of up to 10 ms make roughly two seconds. The wait ends early when
        // input arrives. The final call to done() makes the state after the last round count.
        for (int i = 0; i < 200 && !done(); ++i) {
            pump();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return done();
    }

    HWND window() const { return Session::get().windowHandle(); }
    std::vector<std::string> startFiles_;
    std::wstring settingsKey_;
    int dialogsShown_ = 0;
    std::vector<std::wstring> boxesShown_;
    // A no-op by default. OpenWith overrides it.
    virtual void beforeShowing() {}
    HWND edit(uint32_t unit) const { return Session::get().unit(unit)->edit; }
    // EXPECT is used here because ASSERT cannot return a value. When the read fails, out stays
    // zeroed and 0 is returned.
    int64_t integer(uint32_t unit, kc_property p) const {
        kc_value out{};
        EXPECT_EQ(Session::get().readProperty(KC_MAIN_WINDOW, unit, p, &out), KC_OK);
        return out.as.integer;
    }
    // The pump lets the messages caused by the write be handled before the test reads anything
    // back.
    void write(uint32_t unit, kc_property p, int64_t value) {
        const kc_value v = rozorav::values::integer(value);
        ASSERT_EQ(Session::get().writeProperty(KC_MAIN_WINDOW, unit, p, &v), KC_OK);
        pump();
    }
    // The text property as UTF-8, or the reason it was refused, marked.
    std::string text(uint32_t unit) const {
        kc_value out{};
        const int32_t r = Session::get().readProperty(KC_MAIN_WINDOW, unit, KC_PROP_TEXT, &out);
        // The returned text is wrapped in owned so that it is released. A refused read still
        // carries a message, which the next lines mark with "refused: ".
        rozorav::Text owned(out.as.text);
        const std::string utf8 = rozorav::gbk::toUtf8(owned.view()).value_or("<not GBK>");
        return r == KC_OK ? utf8 : "refused: " + utf8;
    }
    // Right and bottom are left plus width and top plus height, in the unit's own coordinates.
    RECT box(uint32_t unit) const {
        const int64_t l = integer(unit, KC_PROP_LEFT), t = integer(unit, KC_PROP_TOP);
        return RECT{LONG(l), LONG(t), LONG(l + integer(unit, KC_PROP_WIDTH)),
                    LONG(t + integer(unit, KC_PROP_HEIGHT))};
    }
    // SendMessageW runs the window procedure before it returns. The pump then handles whatever
    // that procedure posted.
    void mouse(UINT message, int x, int y, WPARAM keys = 0) {
        SendMessageW(window(), message, keys, MAKELPARAM(x, y));
        pump();
    }
    void click(int x, int y) {
        mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, x, y);
    }
    // The keys are posted rather than sent, so they reach handleMessage the way real input does.
    // An lParam of 1 is a repeat count of 1. 0xC0000001 also sets the previous-state and
    // transition bits, which mark a release.
    void key(WPARAM vk) {
        PostMessageW(GetFocus(), WM_KEYDOWN, vk, 1);
        PostMessageW(GetFocus(), WM_KEYUP, vk, 0xC0000001);
        pump();
    }
    // One WM_CHAR is sent per UTF-16 unit.
    void type(uint32_t unit, std::wstring_view chars) {
        for (wchar_t c : chars)
            SendMessageW(edit(unit), WM_CHAR, c, 1);
        pump();
    }
    // The colour on screen at a point of the window, as 0x00BBGGRR.
    uint32_t pixel(int x, int y) {
        // Repainting synchronously before the read makes GetPixel see the current state and not a
        // stale frame.
        RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC screen = GetDC(window());
        const COLORREF c = GetPixel(screen, x, y);
        ReleaseDC(window(), screen);
        return c;
    }
};

TEST_F(Win32Window, StartsInItsDesignStateWithTheLayoutDone) {
    RECT r;
    GetWindowRect(window(), &r);
    // The window starts at 50,50 with a size of 440 by 303, the same width and height the later
    // tests expect after a restore.
    EXPECT_EQ((std::array<LONG, 4>{r.left, r.top, r.right, r.bottom}),
              (std::array<LONG, 4>{50, 50, 490, 353}));
    // The window is a popup with no system caption. Its maximise, minimise and close buttons are
    // units placed in picture1.
    EXPECT_EQ(GetWindowLongW(window(), GWL_STYLE) & (WS_POPUP | WS_CAPTION), LONG(WS_POPUP));
    EXPECT_EQ(text(u::edit1), "");
    EXPECT_EQ(text(u::edit3), "青岚竹影松风");
    EXPECT_EQ(text(u::label1), "加密路径");
    EXPECT_EQ(text(u::titleLabel1), "Rozorav");
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rgb(187, 232, 234));
    EXPECT_EQ(integer(u::window, KC_PROP_WINDOW_STATE), KC_STATE_NORMAL);
    // Placed by the layout at the first sizing, before the window showed.
    const RECT password = box(u::edit3), label2 = box(u::label2), panel = box(u::picture1);
    // The password box is 176 by 20.
    EXPECT_EQ((std::array<LONG, 4>{password.left, password.top, password.right, password.bottom}),
              (std::array<LONG, 4>{130, 270, 306, 290}));
    EXPECT_EQ(label2.left, 335);
    EXPECT_EQ(panel.left, 297);
    RECT shown;
    GetWindowRect(edit(u::edit3), &shown);
    // The offset on screen equals edit3's left property of 130, so unit coordinates count from the
    // window's outer corner.
    EXPECT_EQ(shown.left - r.left, 130);
    EXPECT_EQ(GetFocus(), edit(u::edit3)) << "the first box of the list has the keyboard";
}

TEST_F(Win32Window, TypedTextReadsBackInGbkAndWhatGbkCannotHoldIsRefused) {
    struct Case {
        std::wstring typed;
        std::string read;
    };
    // The last case holds a character that GBK cannot represent, so the read is refused and
    // carries the program's message instead.
    const Case cases[] = {
        {L"abc", "abc"},
        {L"\u52a0\u5bc6 \u20ac", "加密 €"},
        {L"\ud55c", "refused: 文本中有无法用 GBK 表示的字符"},
    };
    for (const Case &c : cases) {
        // Clearing the box first keeps each case from appending to the text of the one before it.
        SetWindowTextW(edit(u::edit1), L"");
        type(u::edit1, c.typed);
        EXPECT_EQ(text(u::edit1), c.read);
    }
}

TEST_F(Win32Window, WrittenTextShowsInTheControls) {
    const std::string gbk = *rozorav::gbk::fromUtf8("解密图片");
    const kc_value v = rozorav::values::text(gbk.c_str());
    ASSERT_EQ(Session::get().writeProperty(KC_MAIN_WINDOW, u::label2, KC_PROP_TEXT, &v), KC_OK);
    ASSERT_EQ(Session::get().writeProperty(KC_MAIN_WINDOW, u::edit1, KC_PROP_TEXT, &v), KC_OK);
    EXPECT_EQ(text(u::label2), "解密图片");
    wchar_t shown[16] = {};
    GetWindowTextW(edit(u::edit1), shown, 16);
    EXPECT_EQ(std::wstring(shown), L"\u89e3\u5bc6\u56fe\u7247");
}

// The dialog keeps its text properties as the exact GBK bytes that were written. A window-state
// read on the dialog fails with KC_BAD_CALL.
TEST_F(Win32Window, TheDialogKeepsWhatIsWrittenToIt) {
    const std::string types = *rozorav::gbk::fromUtf8("图片 (*.gif);;所有文件 (*)");
    for (const kc_property p : {KC_PROP_FILE_NAME, KC_PROP_FILE_TYPES, KC_PROP_PROPOSED_NAME}) {
        const kc_value v = rozorav::values::text(types.c_str());
        ASSERT_EQ(Session::get().writeProperty(KC_MAIN_WINDOW, u::dialog1, p, &v), KC_OK);
        kc_value out{};
        ASSERT_EQ(Session::get().readProperty(KC_MAIN_WINDOW, u::dialog1, p, &out), KC_OK);
        rozorav::Text owned(out.as.text);
        EXPECT_EQ(std::string(owned.view()), types) << p;
    }
    write(u::dialog1, KC_PROP_DIALOG_MODE, 1);
    write(u::dialog1, KC_PROP_FILE_TYPE_INDEX, 1);
    EXPECT_EQ(integer(u::dialog1, KC_PROP_DIALOG_MODE), 1);
    EXPECT_EQ(integer(u::dialog1, KC_PROP_FILE_TYPE_INDEX), 1);
    kc_value out{};
    EXPECT_EQ(Session::get().readProperty(KC_MAIN_WINDOW, u::dialog1, KC_PROP_WINDOW_STATE, &out),
              KC_BAD_CALL);
}

// The handler is a plain function pointer with no context, so the count has to live in a global.
int clicks = 0;
void countClick(int32_t, int32_t, int32_t) {
    ++clicks;
}

// Tab from edit3 gives label1 the keyboard. The label has no window of its own, so the keys go to
// the main window, and focus is read back through focusedLabel. Bit 30 in 0x40000001 marks a key
// that was already down, i.e. an auto-repeat, which gives no click. A letter gives none either.
TEST_F(Win32Window, EnterOrSpaceOnAFocusedLabelClicksItOnce) {
    Session::get().unit(u::label1)->handlers[KC_EVENT_LEFT_RELEASED] = &countClick;
    struct Case {
        WPARAM key;
        LPARAM flags;
        int clicks;
    };
    const Case cases[] = {
        {VK_RETURN, 1, 1}, {VK_SPACE, 1, 1}, {VK_RETURN, 0x40000001, 0}, {'A', 1, 0}};
    SetFocus(edit(u::edit3));
    key(VK_TAB);
    ASSERT_EQ(Session::get().window()->focusedLabel(), u::label1);
    for (const Case &c : cases) {
        clicks = 0;
        PostMessageW(window(), WM_KEYDOWN, c.key, c.flags);
        pump();
        EXPECT_EQ(clicks, c.clicks) << c.key << " " << c.flags;
    }
}

// Both labels stay lit until the pointer reaches the window's bare surface. Moving over the banner
// changes nothing.
TEST_F(Win32Window, HoverLightsALabelAndTheSurfaceRestsBoth) {
    const int64_t lit = rgb(236, 236, 236), rest = rgb(187, 232, 234);
    const RECT l1 = box(u::label1), l2 = box(u::label2);
    mouse(WM_MOUSEMOVE, l1.left + 5, l1.top + 5);
    mouse(WM_MOUSEMOVE, l2.left + 5, l2.top + 5);
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), lit);
    EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), lit);
    mouse(WM_MOUSEMOVE, 200, 100); // the banner: nothing rests them
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), lit);
    mouse(WM_MOUSEMOVE, 10, 280); // the window's own surface
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rest);
    EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), rest);
    mouse(WM_MOUSEMOVE, l1.left + 5, l1.top + 5);
    // The cursor is moved off the window so that the leave handler finds the pointer outside.
    SetCursorPos(0, 700); // far off the window
    mouse(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rest);
    // Straight out of the path box at the window's edge rests them too.
    mouse(WM_MOUSEMOVE, l1.left + 5, l1.top + 5);
    SendMessageW(edit(u::edit1), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rest);
}

// button3's box is relative to picture1, so picture1's left is added to x. y is used as it stands.
// The real cursor is placed there as well as the message coordinates.
TEST_F(Win32Window, AButtonIsLitWhileThePointerRestsOnIt) {
    const RECT close = box(u::button3);
    const POINT over{box(u::picture1).left + close.left + 3, close.top + 3};
    POINT screen = over;
    ClientToScreen(window(), &screen);
    SetCursorPos(screen.x, screen.y);
    mouse(WM_MOUSEMOVE, over.x, over.y);
    EXPECT_EQ(Session::get().window()->litButton(), u::button3);
    SetCursorPos(0, 700);
    mouse(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Session::get().window()->litButton(), 0u);
}

TEST_F(Win32Window, DoubleClickOnlyOnTheWindowsOwnSurfaceResizesIt) {
    // The banner, a point at 60,280 and two points near the top all leave the width at 440. Only
    // the spot at 10,280 resizes the window.
    for (const POINT at : {POINT{200, 100}, POINT{60, 280}, POINT{100, 5}, POINT{20, 12}}) {
        mouse(WM_LBUTTONDBLCLK, at.x, at.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, at.x, at.y);
        EXPECT_EQ(integer(u::window, KC_PROP_WIDTH), 440) << at.x << "," << at.y;
    }
    mouse(WM_LBUTTONDBLCLK, 10, 280, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 10, 280);
    const int64_t w = integer(u::window, KC_PROP_WIDTH), h = integer(u::window, KC_PROP_HEIGHT);
    EXPECT_TRUE(w >= 400 && w <= 600 && h >= 200 && h <= 400) << w << "x" << h;
    // The layout followed the new size.
    EXPECT_EQ(integer(u::picture7, KC_PROP_LEFT), w - 3);
    EXPECT_EQ(integer(u::label2, KC_PROP_LEFT), w - 105);
}

// picture1's left follows the width minus 143, as in 440 - 143 = 297 at the start. The state
// changes arrive through later messages, so each one is waited for.
TEST_F(Win32Window, CaptionButtonsMaximiseRestoreAndMinimise) {
    const RECT maximise = box(u::button2);
    const int mx = box(u::picture1).left + maximise.left + 2, my = maximise.top + 2;
    click(mx, my);
    ASSERT_TRUE(
        waitFor([&] { return integer(u::window, KC_PROP_WINDOW_STATE) == KC_STATE_MAXIMISED; }));
    EXPECT_NE(integer(u::window, KC_PROP_WIDTH), 440);
    EXPECT_EQ(integer(u::picture1, KC_PROP_LEFT), integer(u::window, KC_PROP_WIDTH) - 143);
    const RECT maxed = box(u::button2);
    click(box(u::picture1).left + maxed.left + 2, maxed.top + 2);
    ASSERT_TRUE(
        waitFor([&] { return integer(u::window, KC_PROP_WINDOW_STATE) == KC_STATE_NORMAL; }));
    EXPECT_EQ(integer(u::window, KC_PROP_WIDTH), 440);
    EXPECT_EQ(integer(u::window, KC_PROP_HEIGHT), 303);
    EXPECT_EQ(integer(u::window, KC_PROP_LEFT), 50) << "back where it stood";
    EXPECT_EQ(integer(u::window, KC_PROP_TOP), 50);
    const RECT minimise = box(u::button1);
    click(box(u::picture1).left + minimise.left + 2, minimise.top + 2);
    EXPECT_TRUE(
        waitFor([&] { return integer(u::window, KC_PROP_WINDOW_STATE) == KC_STATE_MINIMISED; }));
}

// The press is at client 100,10 with the cursor at 150,60. Moving the cursor by 40 in each
// direction moves the window from 50,50 to 90,80.
TEST_F(Win32Window, DraggingTheTitleMovesTheWindow) {
    SetCursorPos(150, 60);
    mouse(WM_LBUTTONDOWN, 100, 10, MK_LBUTTON);
    SetCursorPos(190, 90);
    mouse(WM_MOUSEMOVE, 140, 40, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 140, 40);
    EXPECT_EQ(integer(u::window, KC_PROP_LEFT), 90);
    EXPECT_EQ(integer(u::window, KC_PROP_TOP), 80);
}

TEST_F(Win32Window, CloseButtonEndsTheLoop) {
    const RECT close = box(u::button3);
    const int x = box(u::picture1).left + close.left + 2, y = close.top + 2;
    // The messages are posted, not sent, so that runMessageLoop is the one to handle them. It
    // returns 0 once the close button ends it.
    PostMessageW(window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(kcore::runMessageLoop(), 0);
    EXPECT_FALSE(IsWindowVisible(window()));
}

TEST_F(Win32Window, PaintsTheSkinAndTheLabelColours) {
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(window()) != FALSE; }));
    // A label's own colour around its caption.
    const RECT l1 = box(u::label1);
    // The point is inside label1, so it shows the label's colour and not its caption.
    EXPECT_EQ(pixel(l1.left + 2, l1.top + 2), rgb(187, 232, 234));
    // The background picture across the top, unscaled; the banner over it.
    const kcore::GifPicture &back = Session::get().unit(u::window)->picture;
    ASSERT_GT(back.height, 280);
    // Rows count from zero, so 280 * width + 10 is the pixel at x 10, y 280. The modulo applies to
    // the 10 alone. The ARGB channels are then compared by rgb().
    const uint32_t argb = back.frames[0].argb[280 * back.width + 10 % back.width];
    EXPECT_EQ(pixel(10, 280), rgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    EXPECT_NE(pixel(30, 60), pixel(10, 280));
}

// What the drop handler saw while it ran.
struct Heard {
    uint32_t unit = 0;
    int32_t x = 0, y = 0;
    std::vector<std::string> paths;
};
Heard heard;
template <uint32_t Unit> void hearDrop(int32_t x, int32_t y, int32_t) {
    // The paths are copied inside the handler, because dropped_files holds them only while the
    // handler runs.
    heard = Heard{Unit, x, y, kcore::dropped_files::paths()};
}

// The block is a DROPFILES header followed directly by the wide list. pFiles gives the offset of
// that list, and fWide marks it as UTF-16.
HGLOBAL dropOf(const std::wstring &names, POINT at) {
    // Each name ends in a zero, and the list in one more.
    const size_t bytes = sizeof(DROPFILES) + (names.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto *drop = static_cast<DROPFILES *>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    drop->fWide = TRUE;
    std::memcpy(drop + 1, names.c_str(), (names.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

// A unit that binds the drop hears it at its own point; elsewhere the window does.
TEST_F(Win32Window, DroppedFilesReachTheUnitThatBindsTheDrop) {
    Session::get().unit(u::window)->handlers[KC_EVENT_FILES_DROPPED] = &hearDrop<u::window>;
    Session::get().unit(u::label1)->handlers[KC_EVENT_FILES_DROPPED] = &hearDrop<u::label1>;
    const RECT l1 = box(u::label1);
    struct Case {
        POINT at;
        uint32_t unit;
        POINT heardAt;
    };
    // A drop on label1 at offset 4,5 is heard as 4,5. A drop over picture9 is heard by the window,
    // relative to picture9's corner. A drop on the bare surface is heard at the window point
    // itself.
    const Case cases[] = {
        {{l1.left + 4, l1.top + 5}, u::label1, {4, 5}},
        {{200, 100}, u::window, {200 - box(u::picture9).left, 100 - box(u::picture9).top}},
        {{10, 280}, u::window, {10, 280}},
    };
    // The explicit length of 22 keeps the embedded zeros: each name is 10 characters plus its
    // zero, twice. c_str adds the final zero.
    const std::wstring names(L"C:\\p\\\u56fe.gif\0C:\\p\\b.png\0", 22);
    for (const Case &c : cases) {
        heard = {};
        SendMessageW(window(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(names, c.at)), 0);
        pump();
        EXPECT_EQ(heard.unit, c.unit) << c.at.x << "," << c.at.y;
        EXPECT_EQ(heard.x, c.heardAt.x);
        EXPECT_EQ(heard.y, c.heardAt.y);
        EXPECT_EQ(heard.paths, (std::vector<std::string>{"C:\\p\\\xCD\xBC.gif", "C:\\p\\b.png"}));
    }
    EXPECT_TRUE(kcore::dropped_files::paths().empty()) << "held only while the handler runs";
}

// Files named at start are a drop on the window once the loop runs.
class OpenWith : public Win32Window {
  protected:
    // This runs before start, so the handler is already bound when start delivers the named file.
    void beforeShowing() override {
        startFiles_ = {"C:\\p\\\xCD\xBC.gif"};
        heard = {};
        Session::get().unit(u::window)->handlers[KC_EVENT_FILES_DROPPED] = &hearDrop<u::window>;
    }
};

TEST_F(OpenWith, FilesNamedAtStartAreDroppedOnTheWindow) {
    EXPECT_EQ(heard.unit, u::window);
    EXPECT_EQ(heard.paths, (std::vector<std::string>{"C:\\p\\\xCD\xBC.gif"}));
}

// From inside the menu's own loop, which runs the thread's timers: once a
// popup menu shows, Down twice and Enter, as typed.
void CALLBACK chooseSecondMenuItem(HWND, UINT, UINT_PTR timer, DWORD) {
    // "#32768" is the class of a popup menu window. Until one is visible the timer keeps firing
    // and the callback returns.
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu))
        return;
    KillTimer(nullptr, timer);
    INPUT keys[6]{};
    const WORD typed[] = {VK_DOWN, VK_DOWN, VK_RETURN};
    // i / 2 picks the key and odd i marks the key-up, so the six events are three presses. The
    // first Down highlights the first item and the second Down moves to the next one.
    for (int i = 0; i < 6; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = typed[i / 2];
        keys[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(6, keys, sizeof(INPUT));
}

// The two-click flows go back a step: Escape for both labels, a right-click
// on the encrypt label or the decrypt label's menu for the label clicked; a
// label at its first step stays.
class StepKeys : public Win32Window {
  protected:
    // Captions are written as GBK through the property, the same way the program sets them.
    void caption(uint32_t unit, const char *utf8) {
        const std::string gbk = *rozorav::gbk::fromUtf8(utf8);
        const kc_value v = rozorav::values::text(gbk.c_str());
        ASSERT_EQ(Session::get().writeProperty(KC_MAIN_WINDOW, unit, KC_PROP_TEXT, &v), KC_OK);
    }
    void atSecondSteps() {
        caption(u::label1, "加密图片");
        caption(u::label2, "解密图片");
    }
};

TEST_F(StepKeys, EscapeAnywhereInTheWindowAndTheWindowStays) {
    // Escape is pressed from each of the two edit boxes and from the window itself.
    for (HWND where : {edit(u::edit1), edit(u::edit3), window()}) {
        atSecondSteps();
        SetFocus(where);
        key(VK_ESCAPE);
        EXPECT_EQ(text(u::label1), "加密路径");
        EXPECT_EQ(text(u::label2), "解密路径");
        EXPECT_TRUE(IsWindowVisible(window())) << "Escape never closes the window";
    }
    // A label already at its first step stays where it is.
    caption(u::label1, "加密路径");
    key(VK_ESCAPE);
    EXPECT_EQ(text(u::label1), "加密路径");
}

TEST_F(StepKeys, ARightClickTakesBackOnlyTheLabelClicked) {
    struct Case {
        uint32_t clicked;
        const char *label1, *label2; // after the click
    };
    const Case cases[] = {{u::label1, "加密路径", "解密图片"}, {u::label2, "加密图片", "解密路径"}};
    for (const Case &c : cases) {
        atSecondSteps();
        // The decrypt label's take-back is its menu's second item, chosen
        // from the keyboard once the menu is open.
        if (c.clicked == u::label2)
            SetTimer(nullptr, 0, 10, &chooseSecondMenuItem);
        const RECT r = box(c.clicked);
        mouse(WM_RBUTTONDOWN, r.left + 5, r.top + 5, MK_RBUTTON);
        mouse(WM_RBUTTONUP, r.left + 5, r.top + 5);
        EXPECT_EQ(text(u::label1), c.label1) << c.clicked;
        EXPECT_EQ(text(u::label2), c.label2) << c.clicked;
    }
}

// While work runs, the keys and the right button move nothing: they would
// act inside the running command. The job ends once the thread's queue is
// empty, when the timer's message comes.
std::atomic<bool> jobMayEnd{false};
// Spins until the timer callback sets the flag.
void waitForTheTimer(void *, kc_report_progress, void *) {
    while (!jobMayEnd.load())
        Sleep(1);
}

// A six-byte GIF header is enough for the file to be loadable. The Escape, right-release and Enter
// are all queued before runJob, so they are handled while the job runs, and afterwards both
// captions are unchanged and no box has been shown.
TEST_F(StepKeys, NothingMovesWhileWorkRuns) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring picture =
        std::wstring(temp) + L"rozorav-busy-" + std::to_wstring(GetCurrentProcessId()) + L".gif";
    HANDLE f = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, "GIF89a", 6, &written, nullptr);
    CloseHandle(f);
    SetWindowTextW(edit(u::edit1), picture.c_str());
    caption(u::label1, "加密路径");
    caption(u::label2, "解密图片");
    SetFocus(edit(u::edit1));
    const RECT l2 = box(u::label2);
    PostMessageW(edit(u::edit1), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(window(), WM_RBUTTONUP, 0, MAKELPARAM(l2.left + 5, l2.top + 5));
    PostMessageW(edit(u::edit1), WM_KEYDOWN, VK_RETURN, 1);
    jobMayEnd = false;
    // A captureless lambda converts to the TIMERPROC that SetTimer takes.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        jobMayEnd = true;
    });
    kcore::runJob(window(), &waitForTheTimer, nullptr);
    pump();
    EXPECT_EQ(text(u::label1), "加密路径");
    EXPECT_EQ(text(u::label2), "解密图片");
    EXPECT_TRUE(boxesShown_.empty());
    DeleteFileW(picture.c_str());
}

// Enter in the path box loads what was typed there, the command chosen by
// the file's content, as a file dropped on the window.
TEST_F(StepKeys, EnterInThePathBoxLoadsTheTypedPath) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"rozorav-enter-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const auto make = [&](const wchar_t *name, const std::string &content) {
        const std::wstring path = folder + name;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(f, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(f);
        return path;
    };
    struct Case {
        std::wstring path;
        const char *label1, *label2;
        const wchar_t *message; // the start of the message shown, if any
    };
    // A file with a GIF header moves label1 to its second step. The .rzv content moves label2 to
    // its second step. A missing path shows a box and leaves both labels as they were.
    const Case cases[] = {
        {make(L"photo.gif", "GIF89a picture"), "加密图片", "解密路径", nullptr},
        {make(L"photo.rzv", "tail@#$---@#$pw@#$---@#$head"), "加密路径", "解密图片", nullptr},
        {folder + L"missing.gif", "加密路径", "解密路径", L"文件无法读取："},
    };
    for (const Case &c : cases) {
        caption(u::label1, "加密路径");
        caption(u::label2, "解密路径");
        boxesShown_.clear();
        SetWindowTextW(edit(u::edit1), c.path.c_str());
        SetFocus(edit(u::edit1));
        key(VK_RETURN);
        EXPECT_EQ(text(u::label1), c.label1);
        EXPECT_EQ(text(u::label2), c.label2);
        if (c.message) {
            ASSERT_EQ(boxesShown_.size(), 1u);
            // rfind with a position of 0 returns 0 only when the box text starts with the expected
            // message.
            EXPECT_EQ(boxesShown_[0].rfind(c.message, 0), 0u);
        } else {
            EXPECT_TRUE(boxesShown_.empty());
        }
    }
    for (const wchar_t *name : {L"photo.gif", L"photo.rzv"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

} // namespace
