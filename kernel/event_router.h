// Turns the toolkit's mouse events on a unit's widget into the unit's events.
#pragma once

#include <QObject>
#include <QWidget>

#include <cstdint>

namespace kcore {

class EventRouter : public QObject {
  public:
    using QObject::QObject;
    void watch(QWidget *w, uint32_t unit);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kcore
