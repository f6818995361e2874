// The Qt kernel's side of kernel_session.h: each call on the one Session.
#include "kernel/core/kernel_session.h"
#include "kernel/qt/background_job.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/dialogs.h"
#include "kernel/qt/session.h"

namespace kcore::session {

bool take(ProgramParts parts, std::string *why) {
    return Session::get().take(std::move(parts), why);
}
int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return Session::get().command(cmd, args, count, result);
}
int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out) {
    return Session::get().readProperty(window, control, property, out);
}
int32_t writeProperty(uint32_t window, uint32_t control, int32_t property, const kc_value *value) {
    return Session::get().writeProperty(window, control, property, value);
}
void exitProgram(int32_t code) {
    Session::get().exitProgram(code);
}
int32_t runMessageLoop() {
    return Session::get().runMessageLoop();
}
int32_t showStartupWindow() {
    return Session::get().showStartupWindow();
}
void registerShutdown(kc_routine routine) {
    Session::get().registerShutdown(routine);
}
int32_t runJob(kc_job job, void *context) {
    return kcore::runJob(Session::get().window(), job, context);
}
bool isDialog(uint32_t control) {
    const Unit *u = Session::get().unit(control);
    return u && u->def.type == KC_TYPE_DIALOG;
}
void showMessage(std::string_view gbk) {
    kcore::showMessage(Session::get().window(), gbk);
}
void offerToOpen(std::string_view gbk, std::string_view pathGb18030) {
    kcore::offerToOpen(Session::get().window(), gbk, pathGb18030);
}
bool offerChoice(std::string_view gbk, std::string_view choiceGbk) {
    return kcore::offerChoice(Session::get().window(), gbk, choiceGbk);
}
bool chooseFile(uint32_t dialog) {
    return kcore::chooseFile(Session::get().window(), *Session::get().unit(dialog));
}
void closeWindow() {
    if (MainWindow *window = Session::get().window())
        window->close();
}
void openAtStart(std::vector<std::string> pathsGb18030) {
    Session::get().openAtStart(std::move(pathsGb18030));
}

} // namespace kcore::session
