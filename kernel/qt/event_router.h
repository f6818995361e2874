// Turns the toolkit's mouse events on a unit's widget into the unit's events.
#pragma once

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QMimeData;

namespace kcore {

// Each watched widget's left or right button release, double-click and move
// over it go to its unit; the window's own unit also hears a pointer move
// when the pointer leaves the window. Local files dragged over a watched
// widget are accepted (unless work is running) and, dropped, handed to the
// session as dropped on its unit; a drag that carries no local file is left
// to the widget.
class EventRouter : public QObject {
  public:
    using QObject::QObject;
    void watch(QWidget *w, uint32_t unit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The local files a drag carries, as GB18030 paths, in order; other URLs are left out.
std::vector<std::string> localFiles(const QMimeData *mime);

} // namespace kcore
