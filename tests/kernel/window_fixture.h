// The real kernel library with the real program's window, offscreen.
#pragma once

#include "kernel/core/image_loader.h"
#include "kernel/core/toolkit.h"
#include "kernel/qt/background_job.h"
#include "kernel/qt/controls.h"
#include "kernel/qt/qt_text.h"
#include "kernel/qt/session.h"
#include "kernel_calls.h"
#include "program_image_address.h"
#include "program_state.h"

#include "texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern "C" const kc_native_table kc_native;

namespace window_test {

// What the encrypt command's save dialog starts with next time: the offered
// type `index`, or never chosen (-1).
inline void rememberSaveType(int index) {
    const std::string types = rozorav::say(rozorav::texts::protectTypes);
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray(types.data(), static_cast<qsizetype>(types.size())), QCryptographicHash::Sha1);
    const QString key = "dialogs/type-" + QString::fromLatin1(hash.toHex());
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Rozorav", "rozorav");
    if (index < 0)
        settings.remove(key);
    else
        settings.setValue(key, index);
}

// Answers modal dialogs and message boxes as they open, in order.
class ModalAnswers {
  public:
    ModalAnswers() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // Next file dialog: choose `path` (UTF-8) and confirm, or cancel when empty.
    void fileDialog(const std::string &path) {
        answers_.push_back([path](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(d, nullptr) << "expected a file dialog";
            if (path.empty()) {
                d->reject();
                return;
            }
            d->selectFile(QString::fromStdString(path));
            // Later, from the event loop: accepting may open a question of its
            // own, which this same timer must be free to answer.
            QTimer::singleShot(0, d, [d] { static_cast<QDialog *>(d)->accept(); });
        });
    }
    // Next message box: remember its text and close it.
    void messageBox() {
        answers_.push_back([this](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr) << "expected a message box";
            messages.push_back(box->text().toStdString());
            box->accept();
        });
    }
    // Next message box asks a question: remember its text and answer Yes.
    void answerYes() {
        answers_.push_back([this](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr) << "expected a question";
            ASSERT_NE(box->button(QMessageBox::Yes), nullptr) << "expected a Yes button";
            messages.push_back(box->text().toStdString());
            box->button(QMessageBox::Yes)->click();
        });
    }
    // Next message box: remember its text and click its button named `name`,
    // or press Enter when `name` is empty.
    void clickInBox(const std::string &name) {
        answers_.push_back([this, name](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr) << "expected a message box";
            if (name.empty()) {
                messages.push_back(box->text().toStdString());
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            auto *button = box->findChild<QAbstractButton *>(QString::fromStdString(name));
            ASSERT_NE(button, nullptr) << "expected a button " << name;
            messages.push_back(box->text().toStdString());
            button->click();
        });
    }
    bool done() const { return answers_.empty(); }
    std::vector<std::string> messages;

  private:
    void poll() {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == last_ || answers_.empty() || !w->isVisible())
            return;
        last_ = w;
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        answer(w);
    }
    QTimer timer_;
    // The widget answered last; a guarded pointer, because the next dialog may be
    // built at the very address of one that has already gone.
    QPointer<QWidget> last_;
    std::deque<std::function<void(QWidget *)>> answers_;
};

// The Qt session as the core's toolkit, and the application it needs.
inline void startApplication() {
    kcore::useToolkit(kcore::Session::get());
    std::string why;
    ASSERT_TRUE(kcore::ensureApplication(&why)) << why;
}

// Takes the program from its stored image and runs its own start routine as
// the kernel does, but for the message loop and the end, which the test's
// own events stand for. `beforeStart` runs once it is taken.
inline void startProgram(const std::function<void()> &beforeStart = {}) {
    std::string why;
    kcore::ProgramParts parts;
    ASSERT_TRUE(kcore::loadProgram(static_cast<const uint8_t *>(rozorav_program_image()),
                                   &kc_native, &parts, &why))
        << why;
    const kc_event_handler start = parts.start;
    ASSERT_TRUE(kcore::Session::get().take(std::move(parts), &why)) << why;
    if (beforeStart)
        beforeStart();
    rozorav::services.message_loop = [](int32_t) { return int32_t{0}; };
    rozorav::services.exit = [](int32_t) {};
    start(0, 0, 0);
    QApplication::processEvents();
}

// Ends the program and its window, and forgets the save type it chose.
inline void endProgram() {
    rozorav::rozorav_shutdown();
    kcore::Session::get().reset();
    rememberSaveType(-1);
}

// Answers the next popup menu as it opens: keeps its items' texts (UTF-8)
// and picks item `choice` (from 1) with Down and Return, as a user would from
// the keyboard, or closes it with Escape when `choice` is 0.
class MenuAnswer {
  public:
    explicit MenuAnswer(int choice) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, choice] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || answered)
                return;
            answered = true;
            for (const QAction *action : menu->actions())
                items.push_back(action->text().toStdString());
            for (int i = 0; i < choice; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, choice ? Qt::Key_Return : Qt::Key_Escape);
        });
        timer_.start();
    }
    bool answered = false;
    std::vector<std::string> items;

  private:
    QTimer timer_;
};

class Window : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startApplication(); }
    void SetUp() override { startProgram(); }
    void TearDown() override { endProgram(); }

    kcore::MainWindow *window() const { return kcore::Session::get().window(); }
    // Runs `during` from the message loop while a job holds the window busy;
    // returns once both have ended.
    void duringAJob(const std::function<void()> &during) {
        struct Job {
            std::atomic<bool> release{false};
            static void run(void *context, kc_report_progress, void *) {
                auto *job = static_cast<Job *>(context);
                while (!job->release.load())
                    std::this_thread::yield();
            }
        } job;
        QTimer::singleShot(0, [&] {
            during();
            job.release = true;
        });
        kcore::runJob(window(), &Job::run, &job);
    }
    QWidget *control(const char *utf8Name) const {
        return window()->findChild<QWidget *>(QString::fromUtf8(utf8Name));
    }
    // Text of a unit's text property, as UTF-8.
    std::string text(const char *utf8Name) const {
        kcore::Unit *u = unitNamed(utf8Name);
        kc_value out{};
        kcore::Session::get().readProperty(KC_MAIN_WINDOW, u->def.id, KC_PROP_TEXT, &out);
        rozorav::Text owned(out.as.text);
        return rozorav::gbk::toUtf8(owned.view()).value_or("<not GBK>");
    }
    int64_t integer(uint32_t unit, kc_property p) const {
        kc_value out{};
        kcore::Session::get().readProperty(KC_MAIN_WINDOW, unit, p, &out);
        return out.as.integer;
    }
    kcore::Unit *unitNamed(const char *utf8Name) const {
        const auto gbk = rozorav::gbk::fromUtf8(utf8Name);
        for (uint32_t id = 0x16010000; id < 0x16010100; ++id)
            if (auto *u = kcore::Session::get().unit(id); u && u->name == *gbk)
                return u;
        return nullptr;
    }
    QRect geometryOf(const char *utf8Name) const { return control(utf8Name)->geometry(); }
    // Runs events until `done` holds or a second has passed.
    static bool waitFor(const std::function<bool()> &done) {
        for (int i = 0; i < 200 && !done(); ++i)
            QTest::qWait(5);
        return done();
    }
};

} // namespace window_test
