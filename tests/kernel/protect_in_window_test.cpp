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
    for (int i = 0; i < 5001; ++i)
        picture.push_back(static_cast<char>((i * 31) ^ (i >> 3)));
    std::ofstream(dir / "photo.gif", std::ios::binary) << picture;

    // The legacy format, whose size the test knows.
    window_test::rememberSaveType(rozorav::texts::legacyTypeIndex);
    window_test::ModalAnswers answers;
    auto click = [&](const char *label) {
        QTest::mouseClick(control(label), Qt::LeftButton, {}, QPoint(5, 5));
    };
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
    EXPECT_EQ(readAll(dir / "old.rzv"), readAll(dir / "photo.rzv"));
    fs::remove_all(dir);
}

struct OfferCase {
    const char *button; // "": Enter
    const char *opened; // in the folder, "." the folder itself, "-" nothing
};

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
        afterRestore();
        click("标签2");
    }
    fs::path dir;
};

// The success of a restore offers the restored picture or its folder.
TEST_P(AfterRestore, OffersToOpenThePictureOrItsFolder) {
    std::vector<QUrl> opened;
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
    if (want == "-")
        EXPECT_TRUE(opened.empty());
    else
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(
                              QString::fromStdString((want == "." ? dir : dir / want).string()))});
}

// Where the desktop cannot open the picture (no xdg-open, say), a message says
// so instead of nothing happening.
TEST_F(AfterRestore, APictureTheDesktopCannotOpenIsTold) {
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
                             return std::string(*info.param.button ? info.param.button : "enter");
                         });

} // namespace
