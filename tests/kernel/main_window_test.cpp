/*
 * Drives the main window through the Qt kernel and checks its design state, the layout run at
 * every size change, stacking order, hover colours, the caption buttons, the encoding of typed
 * text and label clicks. Controls are found by their design names. Properties are read and written
 * through the kernel session, and mouse and key events go through QTest so the window's own
 * handlers run. State that changes later, such as the window state after a caption click, is
 * awaited with waitFor.
 */
#include "colour.h"
#include "tests/kernel/window_fixture.h"
#include "units.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

using window_test::Window;
namespace u = rozorav::unit;

using rozorav::rgb;

TEST_F(Window, StartsInItsDesignState) {
    EXPECT_EQ(window()->geometry(), QRect(50, 50, 440, 303));
    EXPECT_TRUE(window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(text("编辑框1"), "");
    EXPECT_EQ(text("编辑框3"), "青岚竹影松风");
    EXPECT_EQ(text("标签1"), "加密路径");
    EXPECT_EQ(text("标签2"), "解密路径");
    EXPECT_EQ(text("透明标签1"), "Rozorav");
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rgb(187, 232, 234));
    EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), rgb(187, 232, 234));
    EXPECT_EQ(integer(u::window, KC_PROP_WINDOW_STATE), KC_STATE_NORMAL);
    EXPECT_EQ(integer(u::dialog1, KC_PROP_DIALOG_MODE), 0);
    EXPECT_EQ(window()->windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
}

// The layout ran at the first sizing: the pieces that only it places are in place.
TEST_F(Window, FirstSizingPlacedTheFrame) {
    // These follow from the 440x303 size: 图片框7 fills the 3x3 corner at (440-3, 303-3), and 图片框1
    // starts at 440-143 = 297.
    EXPECT_EQ(geometryOf("图片框1"), QRect(297, 0, 143, 25));
    EXPECT_EQ(geometryOf("图片框7"), QRect(437, 300, 3, 3));
    EXPECT_EQ(geometryOf("图片框8"), QRect(3, 300, 440, 3));
    EXPECT_EQ(geometryOf("图片框9"), QRect(4, 28, 432, 210));
    EXPECT_EQ(geometryOf("编辑框3"), QRect(130, 270, 176, 20));
    EXPECT_EQ(geometryOf("标签2"), QRect(335, 268, 80, 24));
}

TEST_F(Window, EarlierControlsAreDrawnHigher) {
    kc_value left{};
    left.tag = KC_INTEGER;
    left.as.integer = 250; // a program may still put the password box under 标签2
    kcore::Session::get().writeProperty(KC_MAIN_WINDOW, u::edit3, KC_PROP_LEFT, &left);
    ASSERT_TRUE(geometryOf("编辑框3").intersects(geometryOf("标签2")));
    // The point 340,275 lies on both the password box and 标签2; the control earlier in the design
    // order must be the one on top.
    EXPECT_EQ(window()->childAt(340, 275), control("标签2"));
    EXPECT_EQ(window()->childAt(1, 1), control("图片框3"));   // end piece over the title bar
    EXPECT_EQ(window()->childAt(430, 2), control("图片框1")); // panel over the title bar
}

TEST_F(Window, EverySizeChangeRunsTheLayout) {
    window()->resize(600, 400);
    QApplication::processEvents();
    // At 600x400, 图片框1 starts at 600-143 = 457, and 图片框9 grows by the same 160 and 97 as the
    // window, from 432x210 to 592x307; 标签2 keeps its distance from the right and bottom edges.
    EXPECT_EQ(geometryOf("图片框1").left(), 457);
    EXPECT_EQ(geometryOf("图片框9").size(), QSize(592, 307));
    EXPECT_EQ(geometryOf("编辑框3").topLeft(), QPoint(212, 367));
    EXPECT_EQ(geometryOf("标签2").topLeft(), QPoint(495, 365));
}

TEST_F(Window, WrittenGeometryReadsBackAsWrittenEvenWhenNegative) {
    kc_value v{};
    v.tag = KC_INTEGER;
    v.as.integer = -7;
    // A negative width is kept and reads back as written, while the Qt widget itself is clamped to
    // 0.
    kcore::Session::get().writeProperty(KC_MAIN_WINDOW, u::picture9, KC_PROP_WIDTH, &v);
    EXPECT_EQ(integer(u::picture9, KC_PROP_WIDTH), -7);
    EXPECT_EQ(control("图片框9")->width(), 0);
}

TEST_F(Window, DoubleClickOnlyOnTheWindowsOwnSurfaceResizesIt) {
    // Double clicks on these controls must leave the size unchanged; only the bare surface at
    // 10,280 resizes.
    for (const char *name : {"图片框9", "编辑框1", "标签1", "图片框2", "透明标签1"}) {
        QTest::mouseDClick(control(name), Qt::LeftButton);
        EXPECT_EQ(window()->size(), QSize(440, 303)) << name;
    }
    QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(10, 280));
    const QSize s = window()->size();
    // Any size within 400–600 by 200–400 is accepted, and the corner piece must follow whatever
    // size results.
    EXPECT_TRUE(s.width() >= 400 && s.width() <= 600 && s.height() >= 200 && s.height() <= 400)
        << s.width() << "x" << s.height();
    EXPECT_EQ(geometryOf("图片框7").topLeft(), QPoint(s.width() - 3, s.height() - 3));
}

TEST_F(Window, HoverLightsALabelAndTheSurfaceRestsBoth) {
    const int64_t lit = rgb(236, 236, 236), rest = rgb(187, 232, 234);
    QTest::mouseMove(control("标签1"), QPoint(5, 5));
    QTest::mouseMove(control("标签2"), QPoint(5, 5));
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), lit);
    EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), lit);
    // Over other controls nothing rests them.
    for (const char *name : {"图片框9", "编辑框3", "透明标签1", "图片框8"})
        QTest::mouseMove(control(name), QPoint(1, 1));
    EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), lit);
    // Each strip of the surface rests both labels.
    for (QPoint strip :
         {QPoint(10, 280), QPoint(200, 238), QPoint(200, 26), QPoint(3, 150), QPoint(436, 150)}) {
        QTest::mouseMove(control("标签1"), QPoint(5, 5));
        ASSERT_EQ(window()->childAt(strip), nullptr) << strip.x() << "," << strip.y();
        QTest::mouseMove(window(), strip);
        EXPECT_EQ(integer(u::label1, KC_PROP_BACK_COLOUR), rest) << strip.x() << "," << strip.y();
        EXPECT_EQ(integer(u::label2, KC_PROP_BACK_COLOUR), rest);
    }
}

TEST_F(Window, MaximiseAndRestoreThroughTheCaptionButton) {
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    // The state is awaited first and the width afterwards, as the geometry can change after the
    // state does.
    ASSERT_TRUE(
        waitFor([&] { return integer(u::window, KC_PROP_WINDOW_STATE) == KC_STATE_MAXIMISED; }));
    ASSERT_TRUE(waitFor([&] { return window()->width() != 440; }));
    EXPECT_EQ(geometryOf("图片框1").left(), window()->width() - 143);
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window()->size() == QSize(440, 303); }));
    EXPECT_EQ(integer(u::window, KC_PROP_WINDOW_STATE), KC_STATE_NORMAL);
    EXPECT_EQ(geometryOf("编辑框3").left(), 130);
}

TEST_F(Window, MinimiseThenRestoreBreaksNothing) {
    QTest::mouseClick(control("图形按钮1"), Qt::LeftButton);
    ASSERT_TRUE(
        waitFor([&] { return integer(u::window, KC_PROP_WINDOW_STATE) == KC_STATE_MINIMISED; }));
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton); // width 440: maximises
    // The second click must restore the design size and put the corner piece back where the first
    // sizing placed it.
    QTest::mouseClick(control("图形按钮2"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window()->size() == QSize(440, 303); }));
    EXPECT_EQ(geometryOf("图片框7"), QRect(437, 300, 3, 3));
}

TEST_F(Window, CloseButtonEndsTheLoop) {
    bool ended = false;
    // The click runs inside the message loop; the guard exits with 1, so ended is true only if the
    // close button ended the loop with 0.
    QTimer::singleShot(0, [&] { QTest::mouseClick(control("图形按钮3"), Qt::LeftButton); });
    QTimer::singleShot(2000, [&] { QApplication::exit(1); }); // a guard, not expected
    ended = kcore::Session::get().runMessageLoop() == 0;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(Window, TypedTextIsHeldAsGbkAndUnencodableTextFailsToRead) {
    auto *edit = qobject_cast<QLineEdit *>(control("编辑框3"));
    edit->clear();
    // Typed as key events that carry their text, the way an input method delivers them.
    for (QChar c : QString::fromUtf8("密码 abc")) {
        // Key code 0 with text attached, so the line edit inserts the text itself.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(text("编辑框3"), "密码 abc");
    kc_value out{};
    kcore::Session::get().readProperty(KC_MAIN_WINDOW, u::edit3, KC_PROP_TEXT, &out);
    rozorav::Text owned(out.as.text);
    // The session hands back the typed text as GBK bytes; an emoji has no GBK form, so reading it
    // fails with KC_FAILED.
    EXPECT_EQ(owned.view(), "\xC3\xDC\xC2\xEB abc");
    edit->setText(QString::fromUtf8("pass\xF0\x9F\x98\x80"));
    kc_value failed{};
    EXPECT_EQ(kcore::Session::get().readProperty(KC_MAIN_WINDOW, u::edit3, KC_PROP_TEXT, &failed),
              KC_FAILED);
    rozorav::Text reason(failed.as.text);
}

TEST_F(Window, ALabelsClickIsTheLeftButtonReleasedOverIt) {
    window_test::ModalAnswers answers;
    answers.fileDialog(""); // the encrypt path step opens the dialog; cancel it
    // A press alone opens no dialog; the queued answer is used only when the release comes over
    // the label.
    QTest::mousePress(control("标签1"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    QTest::mouseRelease(control("标签1"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(answers.done());
    // Released outside the label: no click.
    answers.fileDialog("");
    QTest::mousePress(control("标签1"), Qt::LeftButton, {}, QPoint(5, 5));
    // Released at x=200, outside the label, the queued answer stays unused and done() is false.
    QTest::mouseRelease(control("标签1"), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_FALSE(answers.done());
}

} // namespace
