// The session as the toolkit-free parts of the kernel library see it: plain
// functions over the toolkit registered (toolkit.h), so the service table,
// the start-up entry and the commands are written once.
#pragma once

#include "kcore_abi.h"
#include "kernel/core/image_loader.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kcore {

// The services' contracts (kc_service_list.h), on the one session.
namespace session {

// Takes over a loaded program: fills the service slots its routines name and
// keeps its handlers and units. False with a reason when refused.
bool take(ProgramParts parts, std::string *why);
int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result);
int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out);
int32_t writeProperty(uint32_t window, uint32_t control, int32_t property, const kc_value *value);
[[noreturn]] void exitProgram(int32_t code);
int32_t runMessageLoop();
int32_t showStartupWindow();
void registerShutdown(kc_routine routine);
int32_t runJob(kc_job job, void *context);

// True when `control` is a unit of the common-dialog kind.
bool isDialog(uint32_t control);

// The modal parts the window commands open over the window.
void showMessage(std::string_view gbk);
void offerToOpen(std::string_view gbk, std::string_view pathGb18030);
// Shows `gbk` with OK and a second button reading `choiceGbk`; true when
// that button was pressed.
bool offerChoice(std::string_view gbk, std::string_view choiceGbk);
// Runs the common dialog unit `dialog`; true when the user confirmed a file.
bool chooseFile(uint32_t dialog);
// Shows `itemsGbk` as a menu at the pointer over the window and returns once
// it closes: the number of the item chosen, from 1, or 0 for none.
int popupMenu(const std::vector<std::string> &itemsGbk);
// Closes the main window, if it is built.
void closeWindow();
// Files to open once the start-up window shows, as if dropped on the window.
void openAtStart(std::vector<std::string> pathsGb18030);

} // namespace session

// The service table the kernel fills into a program: every service of the list.
kc_services serviceTable();

// A copy of `all` with only the slots numbered in `wanted`; the others stay null.
kc_services slotsNamed(const std::set<uint32_t> &wanted, const kc_services &all);

} // namespace kcore
