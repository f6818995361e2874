// The menu a right-click opens: a QMenu at the pointer, over the window.
#include "kernel/qt/controls.h"
#include "kernel/qt/qt_text.h"
#include "kernel/qt/session.h"

#include <QCursor>
#include <QMenu>

namespace kcore {

int Session::popupMenu(const std::vector<std::string> &itemsGbk) {
    QMenu menu(window());
    menu.setObjectName("popupMenu");
    for (const std::string &item : itemsGbk)
        menu.addAction(fromGbk(item));
    const QAction *chosen = menu.exec(QCursor::pos());
    const int index = static_cast<int>(menu.actions().indexOf(chosen));
    return chosen && index >= 0 ? index + 1 : 0;
}

} // namespace kcore
