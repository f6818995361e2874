// The Win32 kernel library's state for one program: its units and handlers,
// and the window built from them; the toolkit the core calls (toolkit.h).
// Calls from the program enter through the core and are checked by
// call_checks first.
#pragma once

#include "kernel/core/image_loader.h"
#include "kernel/core/message_loop.h"
#include "kernel/core/session_core.h"
#include "kernel/win32/main_window.h"
#include "kernel/win32/win_properties.h"
#include "kernel/win32/win_unit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kcore {

class Session : public SessionCore<Unit, Properties> {
  public:
    static Session &get();

    // Builds the start-up window; its first sizing runs the size-changed
    // handler before it is shown. The files given to openAtStart reach the
    // window's own unit as a drop once the message loop runs.
    int32_t showStartupWindow() override;
    int32_t runJob(kc_job job, void *context) override;
    void showMessage(std::string_view gbk) override;
    void offerToOpen(std::string_view gbk, std::string_view pathGb18030) override;
    bool offerChoice(std::string_view gbk, std::string_view choiceGbk) override;
    bool chooseFile(uint32_t dialog) override;
    int popupMenu(const std::vector<std::string> &itemsGbk) override;
    void closeWindow() override;

    // Files dropped over `unit` (GB18030 paths): raises KC_EVENT_FILES_DROPPED
    // on the unit when it binds that event, else on the window's own unit,
    // with the paths held for KC_CMD_DROPPED_FILES while its handler runs.
    // Ignored when work is running.
    void filesDropped(uint32_t unit, std::vector<std::string> paths, POINT at) {
        deliverDrop(unit, std::move(paths), at.x, at.y);
    }

    MainWindow *window() const { return window_.get(); }
    HWND windowHandle() const { return window_ ? window_->handle() : nullptr; }
    // Forgets the window and the program (tests build a fresh one each time).
    void reset() override;

  private:
    std::unique_ptr<MainWindow> window_;
};

// One message of the loop: the window's own keys first, then the control's.
void handleMessage(const MSG &msg);

// Where the files to open at start come from: those given to openAtStart
// unless replaced (tests name their own); an empty function restores it.
void setStartFileSource(std::function<std::vector<std::string>()> source);

} // namespace kcore
