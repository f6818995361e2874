// The kernel library's state for one program: its units and handlers, and
// the window built from them. The session wires the parts that do the work:
// window_builder (the window), properties (reads and writes), command_table
// (the commands), message_loop (the loop and the end). Calls from the
// program enter here and are checked by call_checks first.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/image_loader.h"
#include "kernel/core/kernel_session.h"
#include "kernel/core/message_loop.h"
#include "kernel/qt/properties.h"
#include "kernel/qt/unit.h"

#include <QPoint>
#include <QSize>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kcore {

class MainWindow;

class Session {
  public:
    static Session &get();

    // Takes over a loaded program: fills the service slots its routines name
    // and keeps its handlers and units. False with a reason when refused.
    bool take(ProgramParts parts, std::string *why);

    // Builds the start-up window; its first sizing runs the size-changed
    // handler before it is shown.
    int showStartupWindow();
    int runMessageLoop() { return kcore::runMessageLoop(); }
    [[noreturn]] void exitProgram(int code);
    void registerShutdown(kc_routine routine) { shutdown_.set(routine); }
    // Runs the registered shutdown routine, at most once.
    void runShutdown() { shutdown_.runOnce(); }

    // The services' contracts (kcore_abi.h); KC_BAD_CALL for what does not
    // fit its kind.
    int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result);
    int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out);
    int32_t writeProperty(uint32_t window, uint32_t control, int32_t property,
                          const kc_value *value);

    // Files dropped over `unit` (GB18030 paths): once the drop has ended,
    // raises KC_EVENT_FILES_DROPPED on the unit when it binds that event, else
    // on the window's own unit, with the paths held for KC_CMD_DROPPED_FILES
    // while its handler runs. Ignored when work is running by then.
    void filesDropped(uint32_t unit, std::vector<std::string> paths, QPoint at);
    // Files to open as dropped on the window once the start-up window shows.
    void openAtStart(std::vector<std::string> paths) { startFiles_ = std::move(paths); }

    // Runs the handler bound to (unit, event), if any.
    void dispatch(uint32_t unit, int32_t event, int32_t x = 0, int32_t y = 0, int32_t buttons = 0);

    MainWindow *window() const { return window_.get(); }
    Unit *unit(uint32_t id);
    // Forgets the window and the program (tests build a fresh one each time).
    void reset();

  private:
    std::vector<Unit> units_;
    std::vector<kc_picture> icons_;
    std::shared_ptr<const void> keepAlive_; // what the units' pictures point into
    std::unique_ptr<MainWindow> window_;
    Properties properties_;
    QSize lastDispatchedSize_;
    ShutdownRoutine shutdown_;
    std::vector<std::string> startFiles_;
};

} // namespace kcore
