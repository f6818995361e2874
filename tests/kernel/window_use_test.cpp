// The window as people use it: readable text, a hidden password, the
// keyboard, highlights that clear, the caption button, the place it comes
// back to, and Qt's own texts in Chinese.
#include "colour.h"
#include "kc_values.h"
#include "kernel/qt/background_job.h"
#include "tests/kernel/window_fixture.h"
#include "units.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

namespace u = rozorav::unit;
namespace fs = std::filesystem;
using rozorav::rgb;

// WCAG 2 relative luminance of a drawn pixel.
double luminance(QRgb p) {
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each test starts from empty user settings of its own.
class WindowInUse : public window_test::Window {
  protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        Window::SetUp();
    }
    QSettings settings() const {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "Rozorav", "rozorav");
    }
    // Closes the window as the user would and builds the program's window afresh.
    void reopen() {
        window()->close();
        TearDown();
        Window::SetUp();
    }
    void setText(uint32_t unit, const char *utf8) {
        const std::string gbk = *rozorav::gbk::fromUtf8(utf8);
        kc_value v{};
        v.tag = KC_TEXT;
        v.as.text = gbk.c_str();
        kcore::Session::get().writeProperty(KC_MAIN_WINDOW, unit, KC_PROP_TEXT, &v);
    }
    QTemporaryDir settingsDir;
};

// The strongest contrast against `back` inside the left half of a drawn box,
// its frame left out.
double strongestContrast(const QImage &drawn, QRgb back) {
    double best = 1.0;
    for (int y = 3; y < drawn.height() - 3; ++y)
        for (int x = 3; x < drawn.width() / 2; ++x)
            best = std::max(best, contrast(drawn.pixel(x, y), back));
    return best;
}

// Each edit box's text against its kept background, from the drawn pixels:
// the stored colours are white (path box) and red (password box) on
// (187, 232, 234), about 1.3 and 3.0 to 1.
struct EditCase {
    const char *name;
    uint32_t unit;
    const char *content;
};

class EditBoxText : public WindowInUse, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditBoxText, StandsOutFromItsBackground) {
    control(GetParam().name)->clearFocus(); // no caret, no focus frame
    setText(GetParam().unit, "");
    const QImage empty = control(GetParam().name)->grab().toImage();
    const QRgb back = empty.pixel(empty.width() * 3 / 4, empty.height() / 2);
    EXPECT_EQ(QColor(back), QColor(187, 232, 234)) << "the background is kept";
    ASSERT_LT(strongestContrast(empty, back), 1.1) << "only the text can stand out";
    setText(GetParam().unit, GetParam().content);
    EXPECT_GE(strongestContrast(control(GetParam().name)->grab().toImage(), back), 4.5);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EditBoxText,
    ::testing::Values(EditCase{"编辑框1", u::edit1, "/home/user/pictures/holiday.gif"},
                      EditCase{"编辑框3", u::edit3, "secret"}),
    [](const auto &info) { return info.param.unit == u::edit1 ? "PathBox" : "PasswordBox"; });

TEST_F(WindowInUse, ThePasswordIsHiddenUntilTheEyeShowsIt) {
    auto *box = dynamic_cast<kcore::EditWidget *>(control("编辑框3"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->eye(), nullptr);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->displayText().indexOf(QString::fromUtf8("青岚")), -1);
    EXPECT_EQ(text("编辑框3"), "青岚竹影松风"); // the commands still read it
    EXPECT_EQ(dynamic_cast<kcore::EditWidget *>(control("编辑框1"))->eye(), nullptr);
}

TEST_F(WindowInUse, LeavingTheWindowStraightFromALabelRestsIt) {
    QTest::mouseMove(control("标签2"), QPoint(5, 5));
    ASSERT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), rgb(236, 236, 236));
    // What the toolkit tells the window when the pointer goes out of it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window(), &leave);
    EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), rgb(187, 232, 234));
}

TEST_F(WindowInUse, MaximiseButtonIsNotLitOnceThePointerIsOffIt) {
    QWidget *button = control("图形按钮2");
    const QImage normal = button->grab().toImage();
    const QPoint over = button->mapToGlobal(QPoint(8, 6));
    QCursor::setPos(over);
    QTest::mouseMove(button, QPoint(8, 6));
    ASSERT_NE(button->grab().toImage(), normal) << "lit under the pointer";
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 6));
    ASSERT_TRUE(waitFor([&] { return window()->isMaximized() && window()->width() != 440; }));
    ASSERT_FALSE(button->rect().contains(button->mapFromGlobal(QCursor::pos())));
    EXPECT_EQ(button->grab().toImage(), normal);
}

TEST_F(WindowInUse, RestoringFromMaximisedComesBackToTheSamePlace) {
    window()->move(230, 170);
    ASSERT_TRUE(waitFor([&] { return window()->pos() == QPoint(230, 170); }));
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    ASSERT_TRUE(
        waitFor([&] { return window()->isMaximized() && window()->pos() != QPoint(230, 170); }));
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !window()->isMaximized() && window()->width() == 440; }));
    EXPECT_TRUE(waitFor([&] { return window()->pos() == QPoint(230, 170); }))
        << window()->x() << "," << window()->y();
    EXPECT_EQ(window()->size(), QSize(440, 303));
}

TEST_F(WindowInUse, ComesBackWhereItWasLastClosed) {
    EXPECT_EQ(window()->pos(), QPoint(50, 50)) << "the first start keeps the designed place";
    window()->move(210, 140);
    ASSERT_TRUE(waitFor([&] { return window()->pos() == QPoint(210, 140); }));
    reopen();
    EXPECT_EQ(window()->pos(), QPoint(210, 140));
    // Closed while maximised: the place it is restored to.
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window()->isMaximized(); }));
    reopen();
    EXPECT_EQ(window()->pos(), QPoint(210, 140));
}

TEST_F(WindowInUse, APlaceNoScreenShowsAnyMoreIsNotUsed) {
    settings().setValue("window/place", QPoint(20000, 15000));
    settings().sync();
    reopen();
    EXPECT_EQ(window()->pos(), QPoint(50, 50));
}

TEST_F(WindowInUse, QtsOwnButtonsSpeakChinese) {
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().startsWith(QString::fromUtf8("是")))
        << buttons.button(QDialogButtonBox::Yes)->text().toStdString();
}

// The keyboard alone, from the path box: Tab to each control, keys to click.
class Keyboard : public WindowInUse {
  protected:
    void SetUp() override {
        WindowInUse::SetUp();
        QApplication::setActiveWindow(window());
        control("编辑框1")->setFocus();
    }
    // The offscreen platform has no window manager to give the window back
    // its activation when a dialog closes: the test does.
    void key(Qt::Key k) {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(window());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), k);
    }
    std::string focused() const {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : "<none>";
    }
};

TEST_F(WindowInUse, OpensWithTheKeyboardInThePasswordBox) {
    QApplication::setActiveWindow(window());
    EXPECT_EQ(QApplication::focusWidget(), control("编辑框3"));
}

TEST_F(Keyboard, AFocusedLabelShowsAMark) {
    const QImage unmarked = control("标签1")->grab().toImage();
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "标签1");
    const QImage marked = control("标签1")->grab().toImage();
    EXPECT_NE(marked, unmarked);
    key(Qt::Key_Tab);
    EXPECT_EQ(control("标签1")->grab().toImage(), unmarked) << "the mark goes with the focus";
}

TEST_F(Keyboard, EscapeClosesTheFileDialogAsACancel) {
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "标签1");
    bool escaped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *d = QApplication::activeModalWidget(); d && d->isVisible() && !escaped) {
            escaped = true;
            QTest::keyClick(d, Qt::Key_Escape);
        }
    });
    poll.start(5);
    key(Qt::Key_Space);
    EXPECT_TRUE(escaped);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(text("标签1"), "加密路径");
}

TEST_F(Keyboard, ProtectsAndRestoresAPictureWithoutTheMouse) {
    const fs::path dir = fs::temp_directory_path() / ("rozorav-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string picture(3001, 'p');
    std::ofstream(dir / "photo.gif", std::ios::binary) << picture;
    window_test::ModalAnswers answers;

    key(Qt::Key_Tab); // the password box: a new password
    ASSERT_EQ(focused(), "编辑框3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "keys only");
    ASSERT_EQ(focused(), "编辑框3");
    EXPECT_EQ(text("编辑框3"), "keys only");
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "标签1");
    answers.fileDialog((dir / "photo.gif").string());
    key(Qt::Key_Return);
    EXPECT_EQ(text("标签1"), "加密图片");
    answers.fileDialog((dir / "photo.rzv").string());
    answers.messageBox();
    key(Qt::Key_Space);
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, std::vector<std::string>{"加密完成！"});

    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "标签2");
    answers.fileDialog((dir / "photo.rzv").string());
    key(Qt::Key_Enter);
    answers.fileDialog((dir / "back.gif").string());
    answers.messageBox();
    key(Qt::Key_Space);
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages.back(), "解密成功");
    std::ifstream back(dir / "back.gif", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), picture);
    fs::remove_all(dir);
}

// The two-click flows go back a step: Escape for both labels, a right-click
// on the encrypt label or the decrypt label's menu for the label clicked; a
// label at its first step stays.
class BackAStep : public Keyboard {
  protected:
    void atSecondSteps() {
        setText(u::label1, "加密图片");
        setText(u::label2, "解密图片");
    }
};

TEST_F(BackAStep, EscapeAnywhereInTheWindowAndTheWindowStays) {
    for (const char *where : {"编辑框1", "编辑框3", "标签2"}) {
        atSecondSteps();
        control(where)->setFocus();
        ASSERT_EQ(focused(), where);
        key(Qt::Key_Escape);
        EXPECT_EQ(text("标签1"), "加密路径") << where;
        EXPECT_EQ(text("标签2"), "解密路径") << where;
        EXPECT_TRUE(window()->isVisible()) << "Escape never closes the window";
    }
    setText(u::label1, "加密路径");
    key(Qt::Key_Escape);
    EXPECT_EQ(text("标签1"), "加密路径");
}

TEST_F(BackAStep, ARightClickTakesBackOnlyTheLabelClicked) {
    struct Case {
        const char *clicked;
        const char *label1, *label2; // after the click
    };
    const Case cases[] = {{"标签1", "加密路径", "解密图片"}, {"标签2", "加密图片", "解密路径"}};
    for (const Case &c : cases) {
        atSecondSteps();
        // The decrypt label's take-back is its menu's second item.
        window_test::MenuAnswer menu(2);
        QTest::mouseClick(control(c.clicked), Qt::RightButton);
        EXPECT_EQ(menu.answered, std::string(c.clicked) == "标签2") << c.clicked;
        EXPECT_EQ(text("标签1"), c.label1) << c.clicked;
        EXPECT_EQ(text("标签2"), c.label2) << c.clicked;
    }
    QTest::mouseClick(control("标签1"), Qt::RightButton);
    EXPECT_EQ(text("标签1"), "加密路径") << "the first step stays";
}

// While work runs, the keys and the right button move nothing: they would
// act inside the running command.
TEST_F(BackAStep, NothingMovesWhileWorkRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string picture = dir.filePath("photo.gif").toStdString();
    std::ofstream(picture, std::ios::binary) << "GIF89a picture";
    setText(u::edit1, picture.c_str());
    setText(u::label1, "加密路径");
    setText(u::label2, "解密图片");
    duringAJob([&] {
        key(Qt::Key_Escape);
        QTest::mouseClick(control("标签2"), Qt::RightButton);
        key(Qt::Key_Return); // in the path box
    });
    QApplication::processEvents();
    EXPECT_EQ(text("标签1"), "加密路径");
    EXPECT_EQ(text("标签2"), "解密图片");
}

// Enter in the path box loads what was typed there, the command chosen by
// the file's content, as a file dropped on the window.
TEST_F(Keyboard, EnterInThePathBoxLoadsTheTypedPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string picture = dir.filePath("photo.gif").toStdString();
    const std::string sealed = dir.filePath("photo.rzv").toStdString();
    std::ofstream(picture, std::ios::binary) << "GIF89a picture";
    std::ofstream(sealed, std::ios::binary) << "tail@#$---@#$pw@#$---@#$head";
    struct Case {
        std::string path;
        const char *label1, *label2;
        const char *message; // the start of the message shown, if any
    };
    const Case cases[] = {
        {picture, "加密图片", "解密路径", nullptr},
        {sealed, "加密路径", "解密图片", nullptr},
        {dir.filePath("missing.gif").toStdString(), "加密路径", "解密路径", "文件无法读取："},
    };
    for (const Case &c : cases) {
        setText(u::label1, "加密路径");
        setText(u::label2, "解密路径");
        window_test::ModalAnswers answers;
        if (c.message)
            answers.messageBox();
        auto *box = static_cast<QLineEdit *>(control("编辑框1"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromStdString(c.path));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return answers.done(); })) << c.path;
        EXPECT_EQ(text("标签1"), c.label1) << c.path;
        EXPECT_EQ(text("标签2"), c.label2) << c.path;
        EXPECT_EQ(text("编辑框1"), c.path);
        if (c.message) {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_EQ(answers.messages[0].rfind(c.message, 0), 0u) << answers.messages[0];
        }
    }
}

// What a file dialog shows as it opens, and its name field after the user
// picked another type (with the keyboard, as a user would).
struct DialogSeen {
    std::string folder, name, nameAfterTypeChange;
};

class Dialogs : public WindowInUse {
  protected:
    // Shows 通用对话框1 with these properties; `typed`, when set, is typed
    // into the name field before the type changes.
    DialogSeen show(int mode, const std::string &fileName, const std::string &proposed,
                    const char *types, const QString &typed = {}) {
        write(KC_PROP_DIALOG_MODE, mode);
        writeText(KC_PROP_FILE_NAME, fileName);
        writeText(KC_PROP_FILE_TYPES, types);
        writeText(KC_PROP_PROPOSED_NAME, proposed);
        DialogSeen seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            poll.stop();
            auto *name = d->findChild<QLineEdit *>("fileNameEdit");
            auto *combo = d->findChild<QComboBox *>("fileTypeCombo");
            ASSERT_NE(name, nullptr);
            ASSERT_NE(combo, nullptr);
            seen.folder = d->directory().absolutePath().toStdString();
            seen.name = name->text().toStdString();
            if (!typed.isEmpty()) {
                name->selectAll();
                QTest::keyClicks(name, typed);
            }
            combo->setFocus();
            QTest::keyClick(combo, combo->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
            seen.nameAfterTypeChange = name->text().toStdString();
            d->reject();
        });
        poll.start(5);
        const kc_value dialog = rozorav::values::control(u::dialog1);
        kc_value result{};
        EXPECT_EQ(kcore::Session::get().command(KC_CMD_SHOW_DIALOG, &dialog, 1, &result), KC_OK);
        return seen;
    }
    void write(kc_property p, int64_t value) {
        const kc_value v = rozorav::values::integer(value);
        ASSERT_EQ(kcore::Session::get().writeProperty(KC_MAIN_WINDOW, u::dialog1, p, &v), KC_OK);
    }
    void writeText(kc_property p, const std::string &utf8) {
        const std::string gbk = rozorav::gbk::convert(utf8, "UTF-8", "GB18030").value();
        const kc_value v = rozorav::values::text(gbk.c_str());
        ASSERT_EQ(kcore::Session::get().writeProperty(KC_MAIN_WINDOW, u::dialog1, p, &v), KC_OK);
    }
};

// Every dialog opens beside the chosen file; only a save's proposal fills
// the name field.
TEST_F(Dialogs, OpenBesideTheFileChosenLast) {
    QTemporaryDir chosen, other;
    ASSERT_TRUE(chosen.isValid() && other.isValid());
    const std::string last = chosen.filePath("restored.gif").toStdString();
    const std::string elsewhere = other.filePath("photo.png.rzv").toStdString();
    struct Case {
        const char *name;
        int mode;
        std::string proposed;
        std::string folder, field;
    };
    const Case cases[] = {
        {"open", 0, "", chosen.path().toStdString(), ""},
        {"save, nothing proposed", 1, "", chosen.path().toStdString(), ""},
        {"save, a bare name proposed", 1, "photo.gif", chosen.path().toStdString(), "photo.gif"},
        {"save, a path proposed", 1, elsewhere, other.path().toStdString(), "photo.png.rzv"},
    };
    for (const Case &c : cases) {
        const DialogSeen seen = show(c.mode, last, c.proposed, "所有文件 (*)");
        EXPECT_EQ(seen.folder, c.folder) << c.name;
        EXPECT_EQ(seen.name, c.field) << c.name;
    }
}

// Qt would give the name the new type's suffix; the name field keeps the
// proposed name, or the one the user typed.
TEST_F(Dialogs, AnotherTypeLeavesTheNameAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string proposed = dir.filePath("photo.png.rzv").toStdString();
    const char *types = "加密格式 (*.rzv);;图片 (*.png);;旧格式 (*)";
    EXPECT_EQ(show(1, "", proposed, types).nameAfterTypeChange, "photo.png.rzv");
    EXPECT_EQ(show(1, "", proposed, types, "mine.txt").nameAfterTypeChange, "mine.txt");
}

} // namespace
