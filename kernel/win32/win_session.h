// The Win32 kernel library's state for one program: its units and handlers,
// and the window built from them. Calls from the program enter through
// kernel_session.h and are checked by call_checks first.
#pragma once

#include "kernel/core/image_loader.h"
#include "kernel/core/message_loop.h"
#include "kernel/win32/main_window.h"
#include "kernel/win32/win_properties.h"
#include "kernel/win32/win_unit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kcore {

class Session {
  public:
    static Session &get();

    // Takes over a loaded program; false with a reason when refused.
    bool take(ProgramParts parts, std::string *why);
    // Builds the start-up window; its first sizing runs the size-changed
    // handler before it is shown. The files given to openAtStart reach the
    // window's own unit as a drop once the message loop runs.
    int32_t showStartupWindow();
    [[noreturn]] void exitProgram(int32_t code);
    void registerShutdown(kc_routine routine) { shutdown_.set(routine); }
    void runShutdown() { shutdown_.runOnce(); }

    int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out);
    int32_t writeProperty(uint32_t window, uint32_t control, int32_t property,
                          const kc_value *value);

    // Runs the handler bound to (unit, event), if any.
    void dispatch(uint32_t unit, int32_t event, int32_t x = 0, int32_t y = 0, int32_t buttons = 0);
    // Files dropped over `unit` (GB18030 paths): raises KC_EVENT_FILES_DROPPED
    // on the unit when it binds that event, else on the window's own unit,
    // with the paths held for KC_CMD_DROPPED_FILES while its handler runs.
    // Ignored when work is running.
    void filesDropped(uint32_t unit, std::vector<std::string> paths, POINT at);
    // Files to open as dropped on the window once the start-up window shows.
    void openAtStart(std::vector<std::string> paths) { startFiles_ = std::move(paths); }

    MainWindow *window() const { return window_.get(); }
    HWND windowHandle() const { return window_ ? window_->handle() : nullptr; }
    Unit *unit(uint32_t id);
    // Forgets the window and the program (tests build a fresh one each time).
    void reset();

  private:
    std::vector<Unit> units_;
    std::vector<kc_picture> icons_;
    std::shared_ptr<const void> keepAlive_; // what the units' pictures point into
    std::unique_ptr<MainWindow> window_;
    Properties properties_;
    SIZE lastDispatchedSize_{};
    ShutdownRoutine shutdown_;
    std::vector<std::string> startFiles_;
};

// One message of the loop: the window's own keys first, then the control's.
void handleMessage(const MSG &msg);

// Where the files to open at start come from: those given to openAtStart
// unless replaced (tests name their own); an empty function restores it.
void setStartFileSource(std::function<std::vector<std::string>()> source);

} // namespace kcore
