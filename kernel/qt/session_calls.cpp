// The Qt session's side of the toolkit interface that reaches beyond the
// window's units: the modal parts, the job thread and closing the window.
#include "kernel/qt/background_job.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/dialogs.h"
#include "kernel/qt/session.h"

namespace kcore {

int32_t Session::runJob(kc_job job, void *context) {
    return kcore::runJob(window(), job, context);
}
void Session::showMessage(std::string_view gbk) {
    kcore::showMessage(window(), gbk);
}
void Session::offerToOpen(std::string_view gbk, std::string_view pathGb18030) {
    kcore::offerToOpen(window(), gbk, pathGb18030);
}
bool Session::offerChoice(std::string_view gbk, std::string_view choiceGbk) {
    return kcore::offerChoice(window(), gbk, choiceGbk);
}
bool Session::chooseFile(uint32_t dialog) {
    return kcore::chooseFile(window(), *unit(dialog));
}
void Session::closeWindow() {
    if (MainWindow *w = window())
        w->close();
}

} // namespace kcore
