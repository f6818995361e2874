// The window driver of the Win32 kernel: the real window under Wine, driven
// by the messages Windows sends.
#include "kernel/core/image_loader.h"
#include "kernel/core/toolkit.h"
#include "kernel/win32/message_boxes.h"
#include "kernel/win32/settings.h"
#include "kernel/win32/win_dialogs.h"
#include "kernel/win32/win_session.h"
#include "kernel_calls.h"
#include "program_image_address.h"
#include "program_state.h"
#include "tests/kernel/window_driver.h"

#include <gtest/gtest.h>

#include <string>

extern "C" const kc_native_table kc_native;

namespace window_test {
namespace {

using kcore::Session;

class Win32WindowDriver : public WindowDriver {
  public:
    // A settings key of its own, empty: no place or choice from another test
    // or the user. Every dialog is cancelled and every box closed.
    Win32WindowDriver()
        : settingsKey_(L"Software\\Rozorav\\window-scenarios-" +
                       std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey_.c_str());
        kcore::setSettingsKey(settingsKey_);
        kcore::setFileDialogAnswerer([](kcore::FileDialogState &) { return false; });
        kcore::setMessageBoxAnswerer([](const kcore::MessageBoxQuestion &) { return -1; });
        // The test's own arguments are no files to open.
        kcore::setStartFileSource([] { return std::vector<std::string>(); });
    }
    ~Win32WindowDriver() override {
        rozorav::rozorav_shutdown();
        Session::get().reset();
        pump();
        kcore::setStartFileSource({});
        kcore::setFileDialogAnswerer({});
        kcore::setMessageBoxAnswerer({});
        kcore::setSettingsKey({});
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey_.c_str());
    }
    // Starts the program by its own start routine, but for the message loop
    // and the end, which the test's own messages stand for.
    bool start() {
        kcore::useToolkit(Session::get());
        std::string why;
        kcore::ProgramParts parts;
        if (!kcore::ensureApplication(&why) ||
            !kcore::loadProgram(static_cast<const uint8_t *>(rozorav_program_image()), &kc_native,
                                &parts, &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        const kc_event_handler start = parts.start;
        if (!Session::get().take(std::move(parts), &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        rozorav::services.message_loop = [](int32_t) { return int32_t{0}; };
        rozorav::services.exit = [](int32_t) {};
        start(0, 0, 0);
        pump();
        return true;
    }

    uint32_t focused() const override {
        const HWND focus = GetFocus();
        if (focus && focus == Session::get().windowHandle())
            return Session::get().window()->focusedLabel();
        for (uint32_t id = 0x16010000; id < 0x16010100; ++id)
            if (const kcore::Unit *u = Session::get().unit(id); u && u->edit && u->edit == focus)
                return id;
        return 0;
    }
    void focus(uint32_t unit) override {
        SetFocus(edit(unit));
        pump();
    }
    void pressTab(bool back) override {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = back ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
        PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 0xC0000001);
        pump();
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

    bool hasEye(uint32_t unit) const override { return eye(unit) && IsWindowVisible(eye(unit)); }
    bool contentShows(uint32_t unit) const override {
        return SendMessageW(edit(unit), EM_GETPASSWORDCHAR, 0, 0) == 0;
    }
    void pressEye(uint32_t unit) override {
        SendMessageW(eye(unit), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    }
    // A hold is a press whose timer fired before the release.
    void releaseEye(uint32_t unit, bool afterAHold) override {
        if (afterAHold)
            SendMessageW(eye(unit), WM_TIMER, 1, 0); // the hold timer, as it fires
        SendMessageW(eye(unit), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }

  private:
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            kcore::handleMessage(msg);
    }
    static HWND edit(uint32_t unit) { return Session::get().unit(unit)->edit; }
    static HWND eye(uint32_t unit) { return GetWindow(edit(unit), GW_CHILD); }

    std::wstring settingsKey_;
};

} // namespace

std::unique_ptr<WindowDriver> startWindow() {
    auto driver = std::make_unique<Win32WindowDriver>();
    if (!driver->start())
        return nullptr;
    return driver;
}

} // namespace window_test
