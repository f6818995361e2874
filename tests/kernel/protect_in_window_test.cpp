/*
 * Runs protect and restore end to end through the main window, with file dialogs, message boxes
 * and questions answered ahead of time by ModalAnswers. A first click on 标签1 or 标签2 takes the
 * source path; a second click asks for the target and reports the result. Tests check the files
 * written, the messages shown, the offer to open the restored picture or its folder through a
 * replaceable URL opener, the choice button of the message-box command, and removal of the
 * original. Each run saves in the legacy type chosen with rememberSaveType, so output sizes are
 * known.
 */
#include "kernel/qt/dialogs.h"
#include "tests/kernel/window_fixture.h"
#include "units.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include <QUrl>

namespace {

using window_test::Window;
namespace fs = std::filesystem;

std::string readAll(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Window, ProtectAndRestoreRoundTripThroughTheWindow) {
    const fs::path dir =
        fs::temp_directory_path() / ("rozorav-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string picture;
    // 5001 bytes from a formula rather than a repeated byte, so a restore that reorders or drops
    // bytes shows in the comparison.
    for (int i = 0; i < 5001; ++i)
        picture.push_back(static_cast<char>((i * 31) ^ (i >> 3)));
    std::ofstream(dir / "photo.gif", std::ios::binary) << picture;

    // The legacy format, whose size the test knows.
    window_test::rememberSaveType(rozorav::texts::legacyTypeIndex);
    window_test::ModalAnswers answers;
    auto click = [&](const char *label) {
        QTest::mouseClick(control(label), Qt::LeftButton, {}, QPoint(5, 5));
    };
    // Answers are queued in the order the boxes will appear, before the click that opens them.
    answers.fileDialog((dir / "photo.gif").string());
    click("标签1");
    EXPECT_EQ(text("标签1"), "加密图片");
    EXPECT_EQ(text("编辑框1"), (dir / "photo.gif").string());
    answers.fileDialog((dir / "photo.rzv").string());
    answers.messageBox();
    click("标签1");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, std::vector<std::string>{"加密完成！"});
    EXPECT_EQ(text("标签1"), "加密路径");
    // A legacy file is the picture plus 18 and 12 bytes: 5001 + 30 = 5031.
    EXPECT_EQ(fs::file_size(dir / "photo.rzv"), picture.size() + 18 + 12);

    answers.fileDialog((dir / "photo.rzv").string());
    click("标签2");
    answers.fileDialog((dir / "back.gif").string());
    answers.messageBox();
    click("标签2");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages.back(), "解密成功");
    EXPECT_EQ(readAll(dir / "back.gif"), picture);

    // Saving over an existing file asks first.
    std::ofstream(dir / "old.rzv", std::ios::binary) << "old";
    answers.messages.clear();
    answers.fileDialog((dir / "photo.gif").string());
    click("标签1");
    answers.fileDialog((dir / "old.rzv").string());
    answers.answerYes();
    answers.messageBox();
    click("标签1");
    ASSERT_TRUE(answers.done());
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_NE(answers.messages[0].find("old.rzv"), std::string::npos) << answers.messages[0];
    EXPECT_EQ(answers.messages[1], "加密完成！");
    // Replacing old.rzv gives the same bytes as the earlier save of the same picture.
    EXPECT_EQ(readAll(dir / "old.rzv"), readAll(dir / "photo.rzv"));
    fs::remove_all(dir);
}

struct OfferCase {
    const char *button; // "": Enter
    const char *opened; // in the folder, "." the folder itself, "-" nothing
};

// Makes gtest print only the button name for a case.
void PrintTo(const OfferCase &c, std::ostream *os) {
    *os << c.button;
}

class AfterRestore : public Window, public ::testing::WithParamInterface<OfferCase> {
  protected:
    void SetUp() override {
        Window::SetUp();
        dir = fs::temp_directory_path() / ("rozorav-offer-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "photo.gif", std::ios::binary) << std::string(300, 'g');
        // The legacy format, whose size the test knows.
        window_test::rememberSaveType(rozorav::texts::legacyTypeIndex);
    }
    void TearDown() override {
        // The opener is set back to an empty function, so no later test calls a lambda that
        // captured this test's local vector.
        kcore::setUrlOpener({});
        fs::remove_all(dir);
        Window::TearDown();
    }
    // Protects photo.gif and restores it to back.gif; `afterRestore` answers
    // the boxes that the restore's success brings.
    void protectAndRestore(window_test::ModalAnswers &answers,
                           const std::function<void()> &afterRestore) {
        auto click = [&](const char *label) {
            QTest::mouseClick(control(label), Qt::LeftButton, {}, QPoint(5, 5));
        };
        answers.fileDialog((dir / "photo.gif").string());
        click("标签1");
        answers.fileDialog((dir / "photo.rzv").string());
        answers.messageBox();
        click("标签1");
        answers.fileDialog((dir / "photo.rzv").string());
        click("标签2");
        answers.fileDialog((dir / "back.gif").string());
        // The boxes that afterRestore answers appear during the second click on 标签2, so they are
        // queued just before it.
        afterRestore();
        click("标签2");
    }
    fs::path dir;
};

// The success of a restore offers the restored picture or its folder.
TEST_P(AfterRestore, OffersToOpenThePictureOrItsFolder) {
    std::vector<QUrl> opened;
    // Records each URL instead of opening it, and reports success.
    kcore::setUrlOpener([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    window_test::ModalAnswers answers;
    protectAndRestore(answers, [&] { answers.clickInBox(GetParam().button); });
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages.back(), "解密成功");
    EXPECT_EQ(text("标签2"), "解密路径");
    const std::string want = GetParam().opened;
    // "-" means nothing was opened and "." the folder itself; any other value names a file in the
    // folder, compared as a local-file URL.
    if (want == "-")
        EXPECT_TRUE(opened.empty());
    else
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(
                              QString::fromStdString((want == "." ? dir : dir / want).string()))});
}

// Where the desktop cannot open the picture (no xdg-open, say), a message says
// so instead of nothing happening.
TEST_F(AfterRestore, APictureTheDesktopCannotOpenIsTold) {
    // An opener that reports failure makes the window show a message, so a message box is queued
    // after the openFile click.
    kcore::setUrlOpener([](const QUrl &) { return false; });
    window_test::ModalAnswers answers;
    protectAndRestore(answers, [&] {
        answers.clickInBox("openFile");
        answers.messageBox();
    });
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages.back(),
              "无法打开 " + (dir / "back.gif").string() + "：系统没有能打开它的程序。");
}

INSTANTIATE_TEST_SUITE_P(Buttons, AfterRestore,
                         ::testing::Values(OfferCase{"openFile", "back.gif"},
                                           OfferCase{"openFolder", "."}, OfferCase{"close", "-"},
                                           OfferCase{"", "-"}),
                         [](const auto &info) {
                             // An empty button stands for Enter and is named "enter", because a
                             // case name must not be empty.
                             return std::string(*info.param.button ? info.param.button : "enter");
                         });

// The box that offers a choice shows it beside OK, and the command returns 2
// only when the choice's own button was pressed; Enter and Escape close.
struct ChoiceCase {
    const char *press; // a button's name, or "enter", "escape"
    int64_t result;
};

void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.press;
}

class OfferChoice : public Window, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(OfferChoice, ReturnsTwoOnlyForTheChoice) {
    const std::string press = GetParam().press;
    QStringList buttons;
    // The command does not return until the box closes, so the box is answered from a timer that
    // fires while it is open.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped at the first visible box, so that box is answered once after its buttons' names
        // and texts are recorded.
        timer.stop();
        for (QAbstractButton *b : box->buttons())
            buttons << b->objectName() + "=" + b->text();
        if (press == "enter" || press == "escape")
            QTest::keyClick(box, press == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        else if (auto *b = box->findChild<QAbstractButton *>(QString::fromStdString(press)))
            b->click();
        else
            box->reject(); // fails below: no such button
    });
    timer.start();
    // The three arguments are the message, the offer-choice mode and the text of the choice's
    // button.
    const kc_value args[3] = {{KC_TEXT, 0, {.text = rozorav::say(rozorav::texts::encryptDone)}},
                              {KC_INTEGER, 0, {.integer = KC_BOX_OFFER_CHOICE}},
                              {KC_TEXT, 0, {.text = rozorav::say(rozorav::texts::removeOriginal)}}};
    kc_value result{};
    ASSERT_EQ(kcore::Session::get().command(KC_CMD_MESSAGE_BOX, args, 3, &result), KC_OK);
    EXPECT_EQ(result.tag, static_cast<uint32_t>(KC_INTEGER));
    EXPECT_EQ(result.as.integer, GetParam().result);
    // Sorted, so the order of the buttons in the box does not matter.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"choice=删除原图片", "ok=确定"}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, OfferChoice,
                         ::testing::Values(ChoiceCase{"choice", 2}, ChoiceCase{"ok", 1},
                                           ChoiceCase{"enter", 1}, ChoiceCase{"escape", 1}),
                         [](const auto &info) { return std::string(info.param.press); });

// Chosen after a protect in the legacy format (built in the kernel's buffers),
// the protected file read back gives the picture again, and the picture goes.
TEST_F(Window, RemovingTheOriginalAfterALegacyProtect) {
    const fs::path dir =
        fs::temp_directory_path() / ("rozorav-remove-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "photo.gif", std::ios::binary) << std::string(300, 'g') + "end";
    window_test::rememberSaveType(rozorav::texts::legacyTypeIndex);
    window_test::ModalAnswers answers;
    auto click = [&](const char *label) {
        QTest::mouseClick(control(label), Qt::LeftButton, {}, QPoint(5, 5));
    };
    answers.fileDialog((dir / "photo.gif").string());
    click("标签1");
    answers.fileDialog((dir / "photo.rzv").string());
    // The completion box is answered with its choice button, then the message that follows the
    // removal.
    answers.clickInBox("choice");
    answers.messageBox();
    click("标签1");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, (std::vector<std::string>{"加密完成！", "原图片已删除。"}));
    EXPECT_FALSE(fs::exists(dir / "photo.gif"));
    // 300 'g' plus "end" make 303 bytes, so the legacy file is 303 + 18 + 12 = 333 bytes.
    EXPECT_EQ(fs::file_size(dir / "photo.rzv"), 303u + 18 + 12);
    fs::remove_all(dir);
}

} // namespace
