// The Qt kernel's session: the core's (session_core.h) with the window built
// from the units, and so the toolkit the core calls (toolkit.h). It wires the
// parts that do the work: window_builder (the window), properties (reads and
// writes), dialogs (the modal parts), background_job (the job thread),
// message_loop (the loop and the end). Calls from the program enter through
// the core and are checked by call_checks first.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/image_loader.h"
#include "kernel/core/message_loop.h"
#include "kernel/core/session_core.h"
#include "kernel/qt/properties.h"
#include "kernel/qt/unit.h"

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

namespace kcore {

class MainWindow;

class Session : public SessionCore<Unit, Properties> {
  public:
    static Session &get();

    // Builds the start-up window; its first sizing runs the size-changed
    // handler before it is shown.
    int32_t showStartupWindow() override;
    int32_t runJob(kc_job job, void *context) override;
    void showMessage(std::string_view gbk) override;
    void offerToOpen(std::string_view gbk, std::string_view pathGb18030) override;
    bool offerChoice(std::string_view gbk, std::string_view choiceGbk) override;
    bool chooseFile(uint32_t dialog) override;
    int popupMenu(const std::vector<std::string> &itemsGbk) override;
    void closeWindow() override;

    // Files dropped over `unit` (GB18030 paths): once the drop has ended,
    // raises KC_EVENT_FILES_DROPPED on the unit when it binds that event, else
    // on the window's own unit, with the paths held for KC_CMD_DROPPED_FILES
    // while its handler runs. Ignored when work is running by then.
    void filesDropped(uint32_t unit, std::vector<std::string> paths, QPoint at);

    MainWindow *window() const { return window_.get(); }
    // Forgets the window and the program (tests build a fresh one each time).
    void reset() override;

  private:
    std::unique_ptr<MainWindow> window_;
};

} // namespace kcore
