// What the core needs of a toolkit (Qt on Linux, Win32 on Windows): the
// application and its loop, the window built from the program's units and
// its properties, the modal parts opened over it, and the thread that runs a
// job beside it. Each toolkit's library implements it once, on its Session,
// and registers it (useToolkit) before a service is called; the core calls
// the toolkit through it alone, so kcore_core links to no toolkit.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/image_loader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kcore {

class Toolkit {
  public:
    virtual ~Toolkit() = default;

    // Makes sure the application exists; false with a reason when no display
    // can be had.
    virtual bool ensureApplication(std::string *why) = 0;

    // Takes over a loaded program: fills the service slots its routines name
    // and keeps its handlers and units. False with a reason when refused.
    virtual bool take(ProgramParts parts, std::string *why) = 0;
    // Files to open once the start-up window shows, as if dropped on the window.
    virtual void openAtStart(std::vector<std::string> pathsGb18030) = 0;

    // The services of the same names (kc_service_list.h).
    virtual int32_t showStartupWindow() = 0;
    virtual int32_t runMessageLoop() = 0;
    [[noreturn]] virtual void exitProgram(int32_t code) = 0;
    virtual void registerShutdown(kc_routine routine) = 0;
    virtual int32_t readProperty(uint32_t window, uint32_t control, int32_t property,
                                 kc_value *out) = 0;
    virtual int32_t writeProperty(uint32_t window, uint32_t control, int32_t property,
                                  const kc_value *value) = 0;
    virtual int32_t runJob(kc_job job, void *context) = 0;

    // True when `control` is a unit of the common-dialog kind.
    virtual bool isDialog(uint32_t control) = 0;

    // The modal parts the window commands open over the window, each
    // returning once closed: a message with OK; a message that also offers to
    // open the file at `pathGb18030` or its folder; the common dialog unit
    // `dialog`, true when the user confirmed a file.
    virtual void showMessage(std::string_view gbk) = 0;
    virtual void offerToOpen(std::string_view gbk, std::string_view pathGb18030) = 0;
    virtual bool offerChoice(std::string_view gbk, std::string_view choiceGbk) = 0;
    virtual bool chooseFile(uint32_t dialog) = 0;
    // A menu of `itemsGbk` at the pointer: the item chosen, from 1, or 0.
    virtual int popupMenu(const std::vector<std::string> &itemsGbk) = 0;
    // Closes the main window, if it is built.
    virtual void closeWindow() = 0;
};

// Makes `toolkit` the one the core calls; it must outlive every call.
void useToolkit(Toolkit &toolkit);

// The toolkit registered; ends the process with a message when none is.
Toolkit &toolkit();

// The toolkit of the kernel library being built: each toolkit's library
// defines it; only the module's start-up entry (entry.cpp) asks for it.
Toolkit &moduleToolkit();

} // namespace kcore
