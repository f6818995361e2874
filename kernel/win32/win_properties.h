// The units' properties as the program reads and writes them, shown on the
// Win32 window (the rules both kernels share are in unit_properties.h).
#pragma once

#include "kernel/core/unit_properties.h"
#include "kernel/win32/win_unit.h"

namespace kcore {

class MainWindow;

// Reads and writes of the window's own unit act on the main window once it
// is built; the other units keep what is written and show it on the window.
class Properties : public UnitProperties<Unit> {
  public:
    // The window the window's own unit stands for; its size now is its
    // normal size. Null forgets it.
    void attach(MainWindow *window);

  private:
    bool hasWindow() const override { return window_ != nullptr; }
    Box windowPlace() const override;
    void moveWindow(int left, int top) override;
    void resizeWindow(int width, int height) override;
    int32_t windowState() const override;
    void showWindowState(int32_t state) override;
    bool showsTypedText(const Unit &u) const override;
    std::optional<std::string> typedText(const Unit &u) const override;
    void showGeometry(Unit &u) override;
    void showBackColour(Unit &u) override;
    void showText(Unit &u, std::string_view gbk) override;
    void showSecret(Unit &u) override;

    MainWindow *window_ = nullptr;
};

} // namespace kcore
