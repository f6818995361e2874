// The units' properties as the program reads and writes them, on Win32.
#pragma once

#include "kernel/win32/win_unit.h"

#include <string_view>

namespace kcore {

class MainWindow;

// Reads and writes of the window's own unit act on the main window once it
// is built; the other units keep what is written and show it on the window.
// Callers have already checked the property's kind and the value's range
// (see call_checks.h), so what arrives here fits where it is stored.
class Properties {
  public:
    // The window the window's own unit stands for; its size now is its
    // normal size. Null forgets it.
    void attach(MainWindow *window);

    // KC_OK; KC_FAILED with a reason text in `out`; KC_BAD_CALL when this
    // unit has no such property. A write shows what the session has kept
    // already (kept_properties.h), or acts on what only the window holds.
    int32_t read(const Unit &u, int32_t property, kc_value *out) const;
    int32_t writeInteger(Unit &u, int32_t property, int32_t value);
    int32_t writeText(Unit &u, int32_t property, std::string_view gbk);

  private:
    MainWindow *windowOf(const Unit &u) const;
    void resizeWindow(int32_t property, int value);
    void setWindowState(int32_t state);

    MainWindow *window_ = nullptr;
    SIZE normalSize_{}; // the size the window takes when set back to normal
};

} // namespace kcore
