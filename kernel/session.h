// The kernel library's state for one program: the handlers it was given, the
// window built from its units, and the services that act on them.
#pragma once

#include "image_loader.h"
#include "kcore_abi.h"

#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace kcore {

class MainWindow;

// What the kernel keeps of one unit besides its widget.
struct Unit {
    kc_unit def{};               // as defined; pointers below are our own copies
    std::string name;            // GBK
    std::string text;            // GBK: caption, content or title
    QWidget *widget = nullptr;   // null for the common dialog
    QRect geometry;              // as last written, negative sizes included
    uint32_t backColour = KC_COLOUR_DEFAULT;
    int64_t dialogMode = 0;      // common dialog
    std::string fileName;        // common dialog: GBK path
    std::map<int32_t, kc_event_handler> handlers;
    GifPicture picture;    // background picture, picture, or normal face
    GifPicture litPicture; // graphic button: lit face
};

class Session {
  public:
    static Session &get();

    // Takes over a loaded program: fills the service slots its routines name
    // and keeps its handlers and units. False with a reason when refused.
    bool take(ProgramParts parts, std::string *why);

    // Builds the start-up window; its first sizing runs the size-changed
    // handler before it is shown.
    int showStartupWindow();
    int runMessageLoop();
    [[noreturn]] void exitProgram(int code);
    void registerShutdown(kc_routine routine) { shutdown_ = routine; }
    // Runs the registered shutdown routine, at most once.
    void runShutdown();

    int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result);
    int32_t readProperty(uint32_t window, uint32_t control, int32_t property, kc_value *out);
    int32_t writeProperty(uint32_t window, uint32_t control, int32_t property, const kc_value *value);

    // Runs the handler bound to (unit, event), if any.
    void dispatch(uint32_t unit, int32_t event, int32_t x = 0, int32_t y = 0, int32_t buttons = 0);

    MainWindow *window() const { return window_.get(); }
    Unit *unit(uint32_t id);
    // Forgets the window and the program (tests build a fresh one each time).
    void reset();

  private:
    void buildWindow();
    bool showDialog(Unit &dialog);
    void setWindowState(int64_t state);
    void resizeWindow(int32_t property, int value);

    std::vector<Unit> units_;
    std::vector<kc_picture> icons_;
    std::shared_ptr<const void> keepAlive_; // what the units' pictures point into
    std::map<uint32_t, kc_event_handler> handlerTable_;
    std::unique_ptr<MainWindow> window_;
    QSize lastDispatchedSize_;
    QSize normalSize_;       // the size the window takes when set back to normal
    kc_routine shutdown_ = nullptr;
    bool shutdownDone_ = false;
};

// The service table the kernel fills into a program.
kc_services serviceTable();

// Makes sure a QApplication exists; false when no display can be had.
bool ensureApplication(std::string *why);

} // namespace kcore
