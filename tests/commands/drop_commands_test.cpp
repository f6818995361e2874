#include "commands.h"
#include "fake_kernel.h"
#include "gbk.h"
#include "program_state.h"
#include "path_step.h"
#include "several_files.h"
#include "texts.h"
#include "units.h"
#include "window_jobs.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using rozorav::say;

namespace u = rozorav::unit;
namespace texts = rozorav::texts;

std::string gbk(const char *utf8) {
    return *rozorav::gbk::fromUtf8(utf8);
}

class Drop : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    void SetUp() override {
        kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
        kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
    }
    void TearDown() override {
        rozorav::rozorav_shutdown();
        EXPECT_EQ(kernel.doubleReleases, 0);
        EXPECT_EQ(kernel.liveBlocks(), 0) << "a handler kept a text or buffer";
    }
};

// One file dropped on a label is that label's path step without a dialog;
// the next save dialog starts from its folder.
TEST_F(Drop, OneFileOnALabelIsItsPathStep) {
    kernel.putFile("pics/a.gif", "GIF89a");
    kernel.dropped = {"pics/a.gif"};
    onDropOnDecrypt(0, 0, 0);
    EXPECT_EQ(kernel.text(u::label2, KC_PROP_TEXT), say(texts::decryptPictureStep));
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "pics/a.gif");
    EXPECT_EQ(kernel.text(u::dialog1, KC_PROP_FILE_NAME), "pics/a.gif");
    EXPECT_TRUE(kernel.dialogsShown.empty());
    EXPECT_EQ(rozorav::loadedPath(), "pics/a.gif");
}

TEST_F(Drop, AnUnreadableFileIsReportedAndLoadsNothing) {
    kernel.dropped = {"pics/a.gif"}; // no such file
    onDropElsewhere(0, 0, 0);
    ASSERT_EQ(kernel.messages.size(), 1u);
    EXPECT_EQ(kernel.messages[0], gbk("文件无法读取：pics/a.gif\n文件或文件夹不存在"));
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
    EXPECT_FALSE(rozorav::state.loadedFile.holds());
}

TEST_F(Drop, NoFilesDoNothing) {
    onDropOnEncrypt(0, 0, 0);
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
}

#ifndef _WIN32
// A FIFO among dropped files would hold the window until someone wrote to it.
TEST_F(Drop, AFifoAmongSeveralFilesIsCountedAsFailedAndNotOpened) {
    kernel.putFile("a.gif", "GIF89a");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    kernel.setText(u::edit3, KC_PROP_TEXT, "own password");
    rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
    kernel.dropped = {"a.gif", "pipe"};
    onDropElsewhere(0, 0, 0);
    rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
    EXPECT_EQ(kernel.messages,
              std::vector<std::string>{gbk("完成 1 个，跳过 0 个，失败 1 个。\npipe：这不是一个普通文件")});
}
#endif

TEST(Summary, NamesTheFirstFailuresAndHintsAtMore) {
    rozorav::Tally tally;
    tally.done = 5;
    tally.skipped = 1;
    tally.failed = 4;
    tally.failures = {gbk("a.rzv：密码错误！"), gbk("b.rzv：文件已损坏，无法解密。"),
                      gbk("c.gif：文件无法读取：x")};
    EXPECT_EQ(rozorav::summaryText(tally),
              gbk("完成 5 个，跳过 1 个（已有同名文件，未覆盖），失败 4 个。\n"
                  "a.rzv：密码错误！\nb.rzv：文件已损坏，无法解密。\nc.gif：文件无法读取：x\n……"));
}

} // namespace
