// The main window on Win32: the window's own unit and the controls drawn on
// it. Pictures, graphic buttons, labels and the title are painted by the
// window itself into one buffer, so what lies under a transparent part shows
// and nothing flickers; edit boxes are EDIT children.
#pragma once

#include "kernel/win32/win_unit.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kcore {

// Runs the handler bound to (unit, event), if any.
using UnitDispatch =
    std::function<void(uint32_t unit, int32_t event, int32_t x, int32_t y, int32_t buttons)>;

// Registers the window classes once; false when Windows refuses them.
bool registerWindowClasses();

class MainWindow {
  public:
    // Makes the window, hidden, from units[0] and a control for every unit
    // whose parent is made, at the remembered place when a monitor still
    // shows it, else the designed one. Earlier units are drawn above later
    // ones. Tab goes through the edit boxes, then the labels bound to a
    // click, each from left to right; Enter or Space on such a label reaches
    // `dispatch` as its left-button release. An edit box written secret
    // (KC_PROP_SECRET) hides its content behind an eye (eye_rule.h). `units`
    // must outlive the window.
    MainWindow(std::vector<Unit> &units, const std::vector<kc_picture> &icons,
               UnitDispatch dispatch);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    HWND handle() const { return window_; }
    void show();
    // Hides the window, leaving its normal place for the next start.
    void close();

    // The window's own place, size and state.
    POINT position() const;
    SIZE size() const;
    void move(int left, int top);
    void resize(int width, int height);
    int32_t state() const; // KC_STATE_*
    void setState(int32_t state);
    void setBackColour(uint32_t colour);

    // A control's unit changed its geometry, text or colours: show it so.
    void unitChanged(Unit &u);
    // An edit box's unit was written secret or not: its content hides behind
    // an eye, or shows with none.
    void secretChanged(Unit &u);
    // What the user typed into an edit box.
    std::wstring editText(const Unit &u) const;
    void setEditText(Unit &u, const std::wstring &text);

    // The unit that gets mouse events at a point of the window's client area.
    uint32_t unitAt(POINT client) const;
    // The label that has the keyboard; 0 when none.
    uint32_t focusedLabel() const { return focusedLabel_; }
    // The pointer rests over `unit` now (0: none): the lit faces follow.
    uint32_t litButton() const { return hover_; }
    // Moves the keyboard along the tab order (backwards when `back`).
    void tab(bool back);

    std::function<void(SIZE)> onResized;
    std::function<void()> onClosed;
    // Files dropped over `unit` (GB18030 paths) at `at` in the unit's own
    // coordinates; called from the loop once the drop has ended.
    std::function<void(uint32_t unit, std::vector<std::string>, POINT at)> onFilesDropped;
    // Hands files to onFilesDropped from the loop, as a drop would.
    void dropLater(uint32_t unit, std::vector<std::string> paths, POINT at);

    // Handles the keys the window takes before the control with the keyboard
    // sees them (Tab; Enter or Space on a label; Enter in an edit box, heard
    // by its unit; Escape, heard by the window's own unit); true when taken.
    bool preTranslate(const MSG &msg);

    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    LRESULT handleEdit(HWND edit, UINT message, WPARAM w, LPARAM l);

    // The window's own messages (window_messages.cpp), with its private parts at hand.
    struct Messages;

  private:
    struct Frames;
    void makeWindow();
    void makeControls();
    void setIcons(const std::vector<kc_picture> &icons);
    void decodePictures();
    Box absolute(const Unit &u) const; // in client coordinates, clipped by parents
    bool shown(const Unit &u) const;   // visible with all its parents
    Unit *unitById(uint32_t id) const;
    void paint(HDC dc, const RECT &client);
    void paintUnit(HDC dc, const Unit &u, const Box &at);
    void pointer(UINT message, POINT at, WPARAM keys);
    void recheckHover();
    void setFocusedLabel(uint32_t id);
    void startAnimations();
    void advance(size_t index);
    void placeEdit(Unit &u);
    std::vector<Unit *> tabOrder() const;

    std::vector<Unit> &units_;
    UnitDispatch dispatch_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBRUSH background_ = nullptr;
    std::map<const Unit *, std::unique_ptr<Frames>> frames_;
    std::map<HWND, HBRUSH> editBrushes_;
    std::vector<Unit *> paintOrder_; // bottom first
    uint32_t hover_ = 0;
    uint32_t pressed_ = 0; // the unit that took the left button
    uint32_t focusedLabel_ = 0;
    HWND focusBeforeDeactivation_ = nullptr;
    bool tracking_ = false;
    bool moving_ = false;
    bool mayMove_ = false;
    POINT pressScreen_{};
    POINT windowAtPress_{};
    RECT normalPlace_{}; // the place and size while last normal
    int32_t lastState_ = KC_STATE_NORMAL;
    bool painted_ = false;
};

} // namespace kcore
