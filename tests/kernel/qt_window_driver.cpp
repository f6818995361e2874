// The window driver of the Qt kernel: the real window offscreen, driven by
// the events Qt would deliver.
#include "tests/kernel/window_driver.h"
#include "tests/kernel/window_fixture.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

namespace window_test {
namespace {

constexpr int kShortPressMs = 20;
constexpr int kHoldMs = 900; // longer than the eye's hold time

class QtWindowDriver : public WindowDriver {
  public:
    // Settings of its own, empty: no place or choice from another test.
    QtWindowDriver() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
    }
    ~QtWindowDriver() override { endProgram(); }
    bool start() {
        startApplication();
        if (!::testing::Test::HasFatalFailure())
            startProgram();
        return settings_.isValid() && !::testing::Test::HasFatalFailure();
    }

    uint32_t focused() const override {
        QWidget *focus = QApplication::focusWidget();
        for (uint32_t id = 0x16010000; id < 0x16010100; ++id)
            if (const kcore::Unit *u = kcore::Session::get().unit(id); u && u->widget == focus)
                return id;
        return 0;
    }
    void focus(uint32_t unit) override {
        QApplication::setActiveWindow(kcore::Session::get().window());
        widget(unit)->setFocus();
    }
    void pressTab(bool back) override {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
    }

    bool hasEye(uint32_t unit) const override {
        return edit(unit)->eye() && edit(unit)->eye()->isVisible();
    }
    bool contentShows(uint32_t unit) const override {
        return edit(unit)->echoMode() == QLineEdit::Normal;
    }
    void pressEye(uint32_t unit) override { QTest::mousePress(edit(unit)->eye(), Qt::LeftButton); }
    // The time from press to release goes with the events' timestamps.
    void releaseEye(uint32_t unit, bool afterAHold) override {
        QTest::mouseRelease(edit(unit)->eye(), Qt::LeftButton, {}, QPoint(),
                            afterAHold ? kHoldMs : kShortPressMs);
    }

  private:
    static QWidget *widget(uint32_t unit) { return kcore::Session::get().unit(unit)->widget; }
    static kcore::EditWidget *edit(uint32_t unit) {
        return dynamic_cast<kcore::EditWidget *>(widget(unit));
    }

    QTemporaryDir settings_;
};

} // namespace

std::unique_ptr<WindowDriver> startWindow() {
    auto driver = std::make_unique<QtWindowDriver>();
    if (!driver->start())
        return nullptr;
    return driver;
}

} // namespace window_test
