// Turns the toolkit's mouse events on a unit's widget into the unit's events.
#pragma once

#include <QObject>
#include <QWidget>

#include <cstdint>

namespace kcore {

// Each watched widget's mouse release, double-click and move over it go to its
// unit; the window's own unit also hears a pointer move when the pointer
// leaves the window.
class EventRouter : public QObject {
  public:
    using QObject::QObject;
    void watch(QWidget *w, uint32_t unit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kcore
