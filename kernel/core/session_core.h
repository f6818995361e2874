// The one session core of both kernels: the program taken over, its units
// and handlers, the shutdown routine, the files to open at start, and the
// rules for dispatching, drops, the size-changed event and the property
// services. Each kernel's Session builds on it with its window, over its own
// Unit (a UnitCore with a `geometry`) and Properties, and so implements the
// toolkit interface (toolkit.h) that the core calls.
#pragma once

#include "kernel/core/command_bodies.h"
#include "kernel/core/dropped_files.h"
#include "kernel/core/message_loop.h"
#include "kernel/core/session_rules.h"
#include "kernel/core/toolkit.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kcore {

// True while a job of the run_job service runs; each kernel's job thread says.
bool jobRunning();

template <class U, class P> class SessionCore : public Toolkit {
  public:
    // The application, its loop and the program's end, as each toolkit's
    // message_loop.h functions make them.
    bool ensureApplication(std::string *why) override { return kcore::ensureApplication(why); }
    int32_t runMessageLoop() override { return kcore::runMessageLoop(); }
    // Runs the shutdown routine, forgets the window and the program, and ends
    // the process.
    [[noreturn]] void exitProgram(int32_t code) override {
        runShutdown();
        reset();
        endProcess(code);
    }

    // Takes over a loaded program: fills the service slots its routines name
    // and keeps its handlers and units. False with a reason when refused.
    bool take(ProgramParts parts, std::string *why) override {
        if (!programFits(parts, why))
            return false;
        reset();
        startProgramState(parts);
        icons_ = parts.icons;
        keepAlive_ = parts.image;
        return keepUnits(parts, units_, why);
    }

    U *unit(uint32_t id) {
        for (U &u : units_)
            if (u.def.id == id)
                return &u;
        return nullptr;
    }

    // Runs the handler bound to (unit, event), if any.
    void dispatch(uint32_t unitId, int32_t event, int32_t x = 0, int32_t y = 0,
                  int32_t buttons = 0) {
        if (U *u = unit(unitId))
            dispatchTo(*u, event, x, y, buttons, jobRunning());
    }

    void registerShutdown(kc_routine routine) override { shutdown_.set(routine); }
    // Runs the registered shutdown routine, at most once.
    void runShutdown() { shutdown_.runOnce(); }

    // Files to open as dropped on the window once the start-up window shows.
    void openAtStart(std::vector<std::string> paths) override { startFiles_ = std::move(paths); }

    // The property services on a unit of the main window (kcore_abi.h).
    int32_t readProperty(uint32_t window, uint32_t control, int32_t property,
                         kc_value *out) override {
        return readChecked(properties_, unit(control), window, property, out);
    }
    int32_t writeProperty(uint32_t window, uint32_t control, int32_t property,
                          const kc_value *value) override {
        return writeChecked(properties_, unit(control), window, property, value);
    }

    // The command service (kcore_abi.h); KC_BAD_CALL for what does not fit its kind.
    int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
        return runCommand(cmd, args, count, result);
    }

    bool isDialog(uint32_t control) override {
        const U *u = unit(control);
        return u && u->def.type == KC_TYPE_DIALOG;
    }

  protected:
    // Forgets the program: its units, pictures, shutdown routine, the files to
    // open at start and the drop being handled.
    void forgetProgram() {
        keepAlive_.reset();
        icons_.clear();
        units_.clear();
        sizeDispatched_ = {-1, -1};
        shutdown_.forget();
        startFiles_.clear();
        dropped_files::clear();
    }

    // The files to open at start, handed out once.
    std::vector<std::string> takeStartFiles() { return std::exchange(startFiles_, {}); }

    // Files dropped over `unitId` (GB18030 paths): raises KC_EVENT_FILES_DROPPED
    // on the unit when it binds that event, else on the window's own unit, with
    // the paths held for KC_CMD_DROPPED_FILES while its handler runs. Ignored
    // while work runs.
    void deliverDrop(uint32_t unitId, std::vector<std::string> paths, int32_t x, int32_t y) {
        if (jobRunning())
            return;
        const U *u = unit(unitId);
        const uint32_t target =
            u && u->handlers.count(KC_EVENT_FILES_DROPPED) ? unitId : KC_WINDOW_UNIT;
        dropped_files::hold(std::move(paths));
        dispatch(target, KC_EVENT_FILES_DROPPED, x, y, 0);
        dropped_files::clear();
    }

    // The window took the size (width, height): its unit hears the size-changed
    // event once per new size; `first` for the sizing before it is ever shown.
    void sized(int width, int height, bool first = false) {
        if (!first && sizeDispatched_ == std::pair{width, height})
            return;
        sizeDispatched_ = {width, height};
        dispatch(KC_WINDOW_UNIT, KC_EVENT_SIZE_CHANGED);
    }

    std::vector<U> units_;
    std::vector<kc_picture> icons_;
    P properties_;

  private:
    // Reset by the kernel's Session, which also forgets its window.
    virtual void reset() = 0;

    std::shared_ptr<const void> keepAlive_; // what the units' pictures point into
    std::pair<int, int> sizeDispatched_{-1, -1};
    ShutdownRoutine shutdown_;
    std::vector<std::string> startFiles_;
};

} // namespace kcore
