#include "units.h"
#include "window_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using window_test::Window;
namespace fs = std::filesystem;

std::string readAll(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Window, ProtectAndRestoreRoundTripThroughTheWindow) {
    const fs::path dir = fs::temp_directory_path() / ("rozorav-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string picture;
    for (int i = 0; i < 5001; ++i)
        picture.push_back(static_cast<char>((i * 31) ^ (i >> 3)));
    std::ofstream(dir / "photo.gif", std::ios::binary) << picture;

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

} // namespace
