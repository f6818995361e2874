#include "kernel/qt/event_router.h"

#include "kernel/qt/background_job.h"
#include "kernel/qt/qt_text.h"
#include "kernel/qt/session.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace kcore {
namespace {
const char *const kUnitProperty = "kcUnit";
}

std::vector<std::string> localFiles(const QMimeData *mime) {
    std::vector<std::string> paths;
    if (!mime)
        return paths;
    for (const QUrl &url : mime->urls())
        if (std::string path = url.isLocalFile() ? toGb18030(url.toLocalFile()) : std::string();
            !path.empty())
            paths.push_back(std::move(path));
    return paths;
}

void EventRouter::watch(QWidget *w, uint32_t unit) {
    w->setProperty(kUnitProperty, unit);
    w->setAcceptDrops(true);
    w->installEventFilter(this);
}

namespace {

// A drag of local files over a watched widget; true when the filter took it
// (an edit box never sees files as text then).
bool takeFileDrag(QWidget *w, QEvent *event) {
    auto *drop = static_cast<QDropEvent *>(event);
    std::vector<std::string> files = localFiles(drop->mimeData());
    if (files.empty())
        return false;
    // Files dropped while work runs would start a second command inside it.
    if (jobRunning())
        return true;
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop)
        Session::get().filesDropped(w->property(kUnitProperty).toUInt(), std::move(files),
                                    drop->position().toPoint());
    return true;
}

} // namespace

// A mouse event reaches only the unit under the pointer: the widgets do not
// pass mouse events on to their parents (see buildMainWindow).
bool EventRouter::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    // The pointer leaving the window passes over no surface on its way out, so
    // no move would rest what it lit: the window's surface hears one move now.
    if (type == QEvent::Leave && static_cast<QWidget *>(watched)->isWindow()) {
        Session::get().dispatch(KC_WINDOW_UNIT, KC_EVENT_POINTER_MOVED, 0, 0, 0);
        return false;
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
        return takeFileDrag(static_cast<QWidget *>(watched), event);
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return false;
    auto *w = static_cast<QWidget *>(watched);
    auto *e = static_cast<QMouseEvent *>(event);
    const QPoint at = e->position().toPoint();
    // A grabbed pointer may report from outside the widget: that is not "over it".
    if (!w->rect().contains(at))
        return false;
    const uint32_t unit = w->property(kUnitProperty).toUInt();
    const auto buttons = static_cast<int32_t>(e->buttons());
    if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton)
        Session::get().dispatch(unit, KC_EVENT_LEFT_RELEASED, at.x(), at.y(), buttons);
    else if (type == QEvent::MouseButtonRelease && e->button() == Qt::RightButton)
        Session::get().dispatch(unit, KC_EVENT_RIGHT_RELEASED, at.x(), at.y(), buttons);
    else if (type == QEvent::MouseButtonDblClick)
        Session::get().dispatch(unit, KC_EVENT_DOUBLE_CLICK, at.x(), at.y(), buttons);
    else if (type == QEvent::MouseMove)
        Session::get().dispatch(unit, KC_EVENT_POINTER_MOVED, at.x(), at.y(), buttons);
    return false;
}

} // namespace kcore
