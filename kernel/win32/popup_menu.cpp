// The menu a right-click opens: a popup menu at the pointer, owned by the window.
#include "kernel/win32/win_session.h"
#include "kernel/win32/win_text.h"

#include <windows.h>

namespace kcore {

int Session::popupMenu(const std::vector<std::string> &itemsGbk) {
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return 0;
    UINT id = 0;
    for (const std::string &item : itemsGbk)
        AppendMenuW(menu, MF_STRING, ++id, fromGbk(item).c_str());
    POINT at{};
    GetCursorPos(&at);
    HWND owner = windowHandle();
    // Without the window in front, the menu would stay open after a click
    // elsewhere.
    if (owner)
        SetForegroundWindow(owner);
    const BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                         at.y, owner, nullptr);
    DestroyMenu(menu);
    return static_cast<int>(chosen);
}

} // namespace kcore
