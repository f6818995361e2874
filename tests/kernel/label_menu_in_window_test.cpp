// The right-click menu and the viewer's start in the Qt kernel: the menu
// command answers with the item chosen from the menu itself, the view command
// starts a stand-in program in the viewer's place, and the decrypt label's
// menu joins the two.
#include "kernel/core/viewer_launch.h"
#include "tests/kernel/window_fixture.h"
#include "units.h"

#include <QMenu>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using window_test::MenuAnswer;
using window_test::Window;
namespace fs = std::filesystem;
namespace u = rozorav::unit;

std::string gbk(const char *utf8) {
    return *rozorav::gbk::fromUtf8(utf8);
}

std::string readAll(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class LabelMenu : public Window {
  protected:
    fs::path dir;
    fs::path standIn;   // started in the viewer's place
    fs::path arguments; // what it was started with, one a line
    void SetUp() override {
        Window::SetUp();
        dir = fs::temp_directory_path() / ("rozorav-label-menu-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        standIn = dir / "stand-in viewer";
        arguments = dir / "arguments";
        // Writes its arguments whole, then names them, so that a reader never
        // sees half of them.
        std::ofstream(standIn) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << arguments.string()
                               << ".part\" && mv \"" << arguments.string() << ".part\" \""
                               << arguments.string() << "\"\n";
        fs::permissions(standIn, fs::perms::owner_all);
        kcore::viewer_launch::useProgram(standIn.string());
    }
    void TearDown() override {
        kcore::viewer_launch::useProgram(std::nullopt);
        fs::remove_all(dir);
        Window::TearDown();
    }
    // Runs a command through the session, as the program does.
    int32_t command(kc_command number, const std::string &text, kc_value *result) {
        const kc_value argument = rozorav::values::text(text.c_str());
        return kcore::Session::get().command(number, &argument, 1, result);
    }
    std::string startedWith() {
        EXPECT_TRUE(waitFor([&] { return fs::exists(arguments); })) << "the stand-in never ran";
        return readAll(arguments);
    }
};

struct MenuCase {
    const char *name;
    int choice;
    int64_t answer;
};

class PopupMenu : public LabelMenu, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(PopupMenu, AnswersWithTheItemChosenFromTheMenu) {
    MenuAnswer menu(GetParam().choice);
    kc_value result{};
    ASSERT_EQ(command(KC_CMD_POPUP_MENU, gbk("查看\n重新选择文件\nthird"), &result), KC_OK);
    EXPECT_TRUE(menu.answered);
    EXPECT_EQ(menu.items, (std::vector<std::string>{"查看", "重新选择文件", "third"}));
    ASSERT_EQ(result.tag, uint32_t(KC_INTEGER));
    EXPECT_EQ(result.as.integer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Choices, PopupMenu,
                         ::testing::Values(MenuCase{"none", 0, 0}, MenuCase{"first", 1, 1},
                                           MenuCase{"last", 3, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LabelMenu, AnEmptyMenuIsNotShown) {
    MenuAnswer menu(1);
    kc_value result{};
    ASSERT_EQ(command(KC_CMD_POPUP_MENU, "", &result), KC_OK);
    EXPECT_EQ(result.as.integer, 0);
    QApplication::processEvents();
    EXPECT_FALSE(menu.answered);
}

// The file comes after "--", whole, whatever its name; the viewer is not
// this process's child once started, so nothing is left to reap.
TEST_F(LabelMenu, ViewStartsTheViewerOnThePathAndLeavesNoChild) {
    const std::string name = (dir / "-a photo 照片.rzv").string();
    kc_value result{};
    ASSERT_EQ(command(KC_CMD_VIEW_FILE, *rozorav::gbk::convert(name, "UTF-8", "GB18030"), &result),
              KC_OK);
    EXPECT_EQ(result.as.integer, 1);
    EXPECT_EQ(startedWith(), "--\n" + name + "\n");
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

struct StartFailure {
    const char *name;
    fs::perms permissions; // of the stand-in; none: no stand-in at all
    const char *reason;    // after the program's name
};

class ViewRefused : public LabelMenu, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(ViewRefused, FailsWithTheReasonNamingTheProgram) {
    if (GetParam().permissions == fs::perms::none)
        fs::remove(standIn);
    else
        fs::permissions(standIn, GetParam().permissions);
    kc_value result{};
    ASSERT_EQ(command(KC_CMD_VIEW_FILE, "a.rzv", &result), KC_FAILED);
    ASSERT_EQ(result.tag, uint32_t(KC_TEXT));
    rozorav::Text reason(result.as.text);
    EXPECT_EQ(reason.view(), standIn.string() + ": " + gbk(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Programs, ViewRefused,
                         ::testing::Values(StartFailure{"missing", fs::perms::none, "文件不存在"},
                                           StartFailure{"notExecutable", fs::perms::owner_read,
                                                        "没有权限"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The decrypt label's menu on a protected file in the path box: 查看 starts
// the viewer on it.
TEST_F(LabelMenu, ViewOnTheDecryptLabelStartsTheViewerOnThePathBoxsFile) {
    const fs::path file = dir / "photo.rzv";
    std::ofstream(file, std::ios::binary) << "DEFG@#$---@#$password@#$---@#$ABC";
    const kc_value path = rozorav::values::text(file.c_str());
    ASSERT_EQ(kcore::Session::get().writeProperty(KC_MAIN_WINDOW, u::edit1, KC_PROP_TEXT, &path),
              KC_OK);
    MenuAnswer menu(1);
    QTest::mouseClick(control("标签2"), Qt::RightButton);
    EXPECT_EQ(menu.items, std::vector<std::string>{"查看"});
    EXPECT_EQ(startedWith(), "--\n" + file.string() + "\n");
}

} // namespace
