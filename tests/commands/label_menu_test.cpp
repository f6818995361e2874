// The right-click on the decrypt label: a menu offering the viewer for the
// protected file the path box names, and the take-back to the path step while
// the label is at its second step.
#include "commands.h"
#include "fake_kernel.h"
#include "gbk.h"
#include "texts.h"
#include "units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rozorav::say;

namespace u = rozorav::unit;
namespace texts = rozorav::texts;

// Converts expected UTF-8 text to GBK for comparison with the fake's recorded menu items and
// messages.
std::string gbk(const char *utf8) {
    return *rozorav::gbk::fromUtf8(utf8);
}

// Protected by the legacy layout: the marker somewhere in the file is enough
// for the job engine to take it for one.
const std::string kProtected = "tail@#$---@#$password@#$---@#$GIF89a";

class LabelMenu : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    // a.rzv holds the marker and counts as protected; b.gif is a plain picture. The view cases
    // point the path box at these, at a missing file or at the folder.
    void SetUp() override {
        kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
        kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
        kernel.putFile("pics/a.rzv", kProtected);
        kernel.putFile("pics/b.gif", "GIF89a");
    }
    // Unlike the drop fixture, no shutdown runs here before the leak checks.
    void TearDown() override {
        EXPECT_EQ(kernel.doubleReleases, 0);
        EXPECT_EQ(kernel.liveBlocks(), 0) << "a handler kept a text or buffer";
    }
    // Label2's caption shows which step the decrypt label is at.
    std::string caption2() const { return kernel.text(u::label2, KC_PROP_TEXT); }
};

struct MenuCase {
    const char *name;
    bool atPictureStep;
    // The menu entries expected in order, in UTF-8, converted to GBK before the comparison.
    std::vector<std::string> items; // UTF-8
};

class MenuItems : public LabelMenu, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuItems, OfferTheViewerAndTheTakeBackOnlyAtTheSecondStep) {
    if (GetParam().atPictureStep)
        kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPictureStep));
    // With no menu answers queued, the menu closes without a choice. Exactly one menu must be
    // shown: the viewer item first, and the take-back item only when label2 is at its picture
    // step.
    onLabel2BackToPath(5, 5, 2);
    std::vector<std::string> expected;
    for (const std::string &item : GetParam().items)
        expected.push_back(gbk(item.c_str()));
    EXPECT_EQ(kernel.menusShown, std::vector<std::vector<std::string>>{expected});
    EXPECT_TRUE(kernel.messages.empty()) << "no item was chosen";
    EXPECT_TRUE(kernel.viewed.empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, MenuItems,
                         ::testing::Values(MenuCase{"pathStep", false, {"查看"}},
                                           MenuCase{"pictureStep", true, {"查看", "重新选择文件"}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ViewCase {
    const char *name;
    const char *pathBox; // what the path box names
    bool viewed;         // the viewer was asked for that path
    const char *message; // UTF-8; empty for none
};

class ViewItem : public LabelMenu, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewItem, StartsTheViewerOnlyForAProtectedFile) {
    kernel.setText(u::edit1, KC_PROP_TEXT, GetParam().pathBox);
    // Answer 1 picks the first entry, the viewer, which is offered at both steps.
    kernel.menuAnswers = {1};
    onLabel2BackToPath(5, 5, 2);
    EXPECT_EQ(kernel.viewed, GetParam().viewed ? std::vector<std::string>{GetParam().pathBox}
                                               : std::vector<std::string>{});
    const std::string message = GetParam().message;
    EXPECT_EQ(kernel.messages, message.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{gbk(message.c_str())});
    // The label began at its path step and the viewer item leaves it there, whatever the path box
    // held.
    EXPECT_EQ(caption2(), say(texts::decryptPathStep));
}

INSTANTIATE_TEST_SUITE_P(
    PathBox, ViewItem,
    ::testing::Values(ViewCase{"protectedFile", "pics/a.rzv", true, ""},
                      ViewCase{"picture", "pics/b.gif", false, "路径框中没有受保护的文件。"},
                      ViewCase{"missingFile", "pics/c.rzv", false, "路径框中没有受保护的文件。"},
                      ViewCase{"folder", "pics", false, "路径框中没有受保护的文件。"},
                      ViewCase{"empty", "", false, "路径框中没有受保护的文件。"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LabelMenu, AViewerThatCannotStartIsReportedWithTheKernelsReason) {
    kernel.setText(u::edit1, KC_PROP_TEXT, "pics/a.rzv");
    // The fake viewer fails with this reason, and the reported message puts the kernel's reason
    // after the program's own text.
    kernel.viewFailure = gbk("rozorav-view: 文件不存在");
    kernel.menuAnswers = {1};
    onLabel2BackToPath(5, 5, 2);
    EXPECT_EQ(kernel.messages,
              std::vector<std::string>{gbk("无法启动查看程序：rozorav-view: 文件不存在")});
}

TEST_F(LabelMenu, TheViewerAtTheSecondStepLeavesTheLabelThere) {
    kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPictureStep));
    kernel.setText(u::edit1, KC_PROP_TEXT, "pics/a.rzv");
    kernel.menuAnswers = {1};
    onLabel2BackToPath(5, 5, 2);
    EXPECT_EQ(kernel.viewed, std::vector<std::string>{"pics/a.rzv"});
    EXPECT_EQ(caption2(), say(texts::decryptPictureStep));
}

TEST_F(LabelMenu, ChooseAnotherFileTakesTheSecondStepBack) {
    kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPictureStep));
    // Answer 2 is the take-back entry, which exists only at the picture step; it returns label2 to
    // the path step without starting the viewer.
    kernel.menuAnswers = {2};
    onLabel2BackToPath(5, 5, 2);
    EXPECT_EQ(caption2(), say(texts::decryptPathStep));
    EXPECT_TRUE(kernel.viewed.empty());
}

TEST_F(LabelMenu, AClosedMenuChangesNothing) {
    kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPictureStep));
    kernel.setText(u::edit1, KC_PROP_TEXT, "pics/a.rzv");
    onLabel2BackToPath(5, 5, 2); // no answer: the menu closed without a choice
    EXPECT_EQ(caption2(), say(texts::decryptPictureStep));
    EXPECT_TRUE(kernel.viewed.empty());
    EXPECT_TRUE(kernel.messages.empty());
}

TEST_F(LabelMenu, TheEncryptLabelStillGoesStraightBack) {
    kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPictureStep));
    // The encrypt label shows no menu and returns straight from its picture step to its path step.
    onLabel1BackToPath(5, 5, 2);
    EXPECT_TRUE(kernel.menusShown.empty());
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
}

} // namespace
