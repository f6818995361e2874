/*
 * Holds the single Session and runs the Win32 side of one program. showStartupWindow builds the
 * MainWindow over the units and icons, ties its resize, close and drop callbacks to the core,
 * sizes it once before showing it, and queues the start files as a drop. handleMessage is the
 * single step shared by the message loop and a job's wait. The Toolkit calls pass the window's
 * handle to the dialogs and message boxes; that handle is null until a window exists.
 */
#include "kernel/win32/win_session.h"

#include "kernel/core/call_checks.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/session_rules.h"
#include "wide_text.h"

#include "kernel/core/dropped_files.h"

#include <cstring>

namespace kcore {
namespace {

// When empty, showStartupWindow falls back to takeStartFiles.
std::function<std::vector<std::string>()> startFileSource;

} // namespace

Session &Session::get() {
    static Session session;
    return session;
}

void Session::reset() {
    // Detaches the properties before the window is destroyed, so that no property hook reaches a
    // freed window.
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
    // Queued rather than delivered now, so the program's drop handler runs from the loop after the
    // window is shown.
    if (!files.empty())
        window_->dropLater(KC_WINDOW_UNIT, std::move(files), POINT{0, 0});
    return KC_OK;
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
    // A true result from preTranslate consumes the message, so it is neither translated nor
    // dispatched.
    if (window && window->preTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        handleMessage(msg);
    // The WM_QUIT's wParam is the code given to PostQuitMessage, which is 0 when the start-up
    // window closes.
    return static_cast<int>(msg.wParam);
}

void endProcess(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

Toolkit &moduleToolkit() {
    return Session::get();
}

int32_t Session::runJob(kc_job job, void *context) {
    return kcore::runJob(windowHandle(), job, context);
}
void Session::showMessage(std::string_view gbk) {
    kcore::showMessage(windowHandle(), gbk);
}
void Session::offerToOpen(std::string_view gbk, std::string_view pathGb18030) {
    kcore::offerToOpen(windowHandle(), gbk, pathGb18030);
}
bool Session::offerChoice(std::string_view gbk, std::string_view choiceGbk) {
    return kcore::offerChoice(windowHandle(), gbk, choiceGbk);
}
bool Session::chooseFile(uint32_t dialog) {
    Unit &u = *unit(dialog);
    // The dialog works on a copy of the unit's fields; only the file name and type index come
    // back, and only on confirmation.
    FileDialogState state{u.dialogMode, u.fileName, u.fileTypes, u.typeIndex, u.proposedName};
    if (!kcore::chooseFile(windowHandle(), state))
        return false;
    u.fileName = state.fileName;
    u.typeIndex = state.typeIndex;
    return true;
}
void Session::closeWindow() {
    if (MainWindow *w = window())
        w->close();
}

} // namespace kcore
