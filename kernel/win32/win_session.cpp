#include "kernel/win32/win_session.h"

#include "kernel/core/call_checks.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/kernel_session.h"
#include "kernel/core/session_rules.h"
#include "wide_text.h"

#include "kernel/core/dropped_files.h"

#include <cstring>

namespace kcore {
namespace {

std::function<std::vector<std::string>()> startFileSource;

} // namespace

Session &Session::get() {
    static Session session;
    return session;
}

void Session::reset() {
    properties_.attach(nullptr);
    window_.reset();
    forgetProgram();
}

void setStartFileSource(std::function<std::vector<std::string>()> source) {
    startFileSource = std::move(source);
}

int32_t Session::showStartupWindow() {
    window_ = std::make_unique<MainWindow>(
        units_, icons_,
        [this](uint32_t unit, int32_t event, int32_t x, int32_t y, int32_t buttons) {
            dispatch(unit, event, x, y, buttons);
        });
    properties_.attach(window_.get());
    window_->onResized = [this](SIZE size) { sized(size.cx, size.cy); };
    // Closing the start-up window ends the message loop.
    window_->onClosed = [] { PostQuitMessage(0); };
    window_->onFilesDropped = [this](uint32_t unit, std::vector<std::string> paths, POINT at) {
        filesDropped(unit, std::move(paths), at);
    };
    // The first sizing: the layout runs before the window is ever seen.
    sized(window_->size().cx, window_->size().cy, true);
    window_->show();
    std::vector<std::string> files = startFileSource ? startFileSource() : takeStartFiles();
    if (!files.empty())
        window_->dropLater(KC_WINDOW_UNIT, std::move(files), POINT{0, 0});
    return KC_OK;
}

void Session::exitProgram(int32_t code) {
    runShutdown();
    reset();
    endProcess(code);
}

bool ensureApplication(std::string *why) {
    if (!registerWindowClasses()) {
        *why = "Rozorav could not register its window classes.";
        return false;
    }
    // A job's wait runs the same step as the loop.
    setMessageHandler(&handleMessage);
    return true;
}

void handleMessage(const MSG &msg) {
    MainWindow *window = Session::get().window();
    if (window && window->preTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        handleMessage(msg);
    return static_cast<int>(msg.wParam);
}

void endProcess(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

namespace session {

bool take(ProgramParts parts, std::string *why) {
    return Session::get().take(std::move(parts), why);
}
int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    return runCommand(cmd, args, count, result);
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
    return kcore::runMessageLoop();
}
int32_t showStartupWindow() {
    return Session::get().showStartupWindow();
}
void registerShutdown(kc_routine routine) {
    Session::get().registerShutdown(routine);
}
int32_t runJob(kc_job job, void *context) {
    return kcore::runJob(Session::get().windowHandle(), job, context);
}
bool isDialog(uint32_t control) {
    const Unit *u = Session::get().unit(control);
    return u && u->def.type == KC_TYPE_DIALOG;
}
void showMessage(std::string_view gbk) {
    kcore::showMessage(Session::get().windowHandle(), gbk);
}
void offerToOpen(std::string_view gbk, std::string_view pathGb18030) {
    kcore::offerToOpen(Session::get().windowHandle(), gbk, pathGb18030);
}
bool offerChoice(std::string_view gbk, std::string_view choiceGbk) {
    return kcore::offerChoice(Session::get().windowHandle(), gbk, choiceGbk);
}
bool chooseFile(uint32_t dialog) {
    Unit &u = *Session::get().unit(dialog);
    FileDialogState state{u.dialogMode, u.fileName, u.fileTypes, u.typeIndex, u.proposedName};
    if (!kcore::chooseFile(Session::get().windowHandle(), state))
        return false;
    u.fileName = state.fileName;
    u.typeIndex = state.typeIndex;
    return true;
}
void closeWindow() {
    if (MainWindow *window = Session::get().window())
        window->close();
}
void openAtStart(std::vector<std::string> pathsGb18030) {
    Session::get().openAtStart(std::move(pathsGb18030));
}

} // namespace session
} // namespace kcore
