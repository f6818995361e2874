/*
 * Tests the drop handlers against a fake kernel: files are placed in the fake, named in its
 * dropped list, then dropped on a label or elsewhere. The tests check label captions, the path
 * box, messages, removal prompts and which files remain afterwards. Every test starts with both
 * labels at their path-step captions, and the fixture ends by shutting rozorav down and checking
 * that the fake saw no double release and no block left live. Tests that protect files switch
 * sealing to the minimum KDF parameters around the drop and restore the fixed ones afterwards.
 */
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

// Expected messages are built in UTF-8 here and converted to GBK, the form the fake kernel's
// recorded messages are compared in.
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
    // Shutdown runs before the leak checks, so blocks that rozorav releases on shutdown are not
    // counted as kept by a handler.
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
    // Dropping on the decrypt label moves only label2 to its picture step, and fills both the path
    // box and the dialog's file name with the dropped path.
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
    // Exactly one message is expected: the read failure with the path and the reason. The encrypt
    // label stays at its first step.
    ASSERT_EQ(kernel.messages.size(), 1u);
    EXPECT_EQ(kernel.messages[0], gbk("文件无法读取：pics/a.gif\n文件或文件夹不存在"));
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
    EXPECT_FALSE(rozorav::state.loadedFile.holds());
}

TEST_F(Drop, NoFilesDoNothing) {
    // The dropped list is left empty, so the handler shows no message and moves no label.
    onDropOnEncrypt(0, 0, 0);
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(kernel.text(u::label1, KC_PROP_TEXT), say(texts::encryptPathStep));
}

#ifndef _WIN32
// A FIFO among dropped files would hold the window until someone wrote to it.
TEST_F(Drop, AFifoAmongSeveralFilesIsCountedAsFailedAndNotOpened) {
    kernel.putFile("a.gif", "GIF89a");
    // A real FIFO is made in the working directory. The expected summary counts a.gif as done and
    // the pipe as failed, with the pipe's reason after it.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    kernel.setText(u::edit3, KC_PROP_TEXT, "own password");
    // Minimum KDF parameters keep the sealing of a.gif fast; the fixed ones are restored right
    // after the drop so later tests see them again.
    rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
    kernel.dropped = {"a.gif", "pipe"};
    onDropElsewhere(0, 0, 0);
    rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
    EXPECT_EQ(kernel.messages,
              std::vector<std::string>{gbk("完成 1 个，跳过 0 个，失败 1 个。\npipe：这不是一个普通文件")});
}
#endif

// A drop of several files asks once whether to remove the pictures protected
// in this run; a skipped one (its .rzv was there already) is not among them.
struct BatchRemovalCase {
    const char *name;
    // The answer the fake gives to the single removal prompt.
    bool take;
    bool damageA;         // a.gif.rzv loses its last byte while the box is open
    const char *pictures; // which of a.gif, b.gif, c.gif remain, e.g. "abc"
    const char *outcome;  // UTF-8, after the summary; "" for none
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const BatchRemovalCase &c, std::ostream *os) {
    *os << c.name;
}

class BatchRemoval : public Drop, public ::testing::WithParamInterface<BatchRemovalCase> {};

TEST_P(BatchRemoval, AsksOnceForThePicturesProtectedNow) {
    const BatchRemovalCase &c = GetParam();
    for (const char *name : {"a.gif", "b.gif", "c.gif"})
        kernel.putFile(name, std::string("GIF89a ") + name);
    // The existing c.gif.rzv makes c.gif skipped: the summary reads two done and one skipped, the
    // .rzv is not overwritten, and c.gif is never among the pictures to remove, so "c" is in every
    // case's list.
    kernel.putFile("c.gif.rzv", "already there");
    kernel.setText(u::edit3, KC_PROP_TEXT, "own password");
    kernel.takeChoice = c.take;
    if (c.damageA)
        kernel.whileChoiceShown = [this] {
            const std::string written = kernel.file("a.gif.rzv");
            kernel.putFile("a.gif.rzv", written.substr(0, written.size() - 1));
        };
    rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
    kernel.dropped = {"a.gif", "b.gif", "c.gif"};
    onDropElsewhere(0, 0, 0);
    rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
    // Exactly one prompt is offered for the whole drop, not one per file.
    EXPECT_EQ(kernel.choicesOffered, std::vector<std::string>{say(texts::removeOriginals)});
    std::vector<std::string> messages{
        gbk("完成 2 个，跳过 1 个（已有同名文件，未覆盖），失败 0 个。")};
    if (*c.outcome)
        messages.push_back(gbk(c.outcome));
    EXPECT_EQ(kernel.messages, messages);
    for (const char *name : {"a.gif", "b.gif", "c.gif"})
        EXPECT_EQ(kernel.file(name) != "<none>",
                  std::string(c.pictures).find(name[0]) != std::string::npos)
            << name;
    EXPECT_EQ(kernel.file("c.gif.rzv"), "already there");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchRemoval,
    ::testing::Values(BatchRemovalCase{"taken", true, false, "c", "已删除原图片 2 个，保留 0 个。"},
                      BatchRemovalCase{"notTaken", false, false, "abc", ""},
                      BatchRemovalCase{
                          "oneDamaged", true, true, "ac",
                          "已删除原图片 1 个，保留 1 个。\na.gif："
                          "“a.gif.rzv”读回后还原出的内容与“a.gif”不一致，已保留原图片"}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing protected in the run: the summary alone, with nothing to offer.
TEST_F(Drop, ARunThatProtectedNothingOffersNothing) {
    // Both pictures already have a .rzv, so both are skipped: no prompt is offered and only the
    // summary is shown.
    kernel.putFile("c.gif", "GIF89a");
    kernel.putFile("c.gif.rzv", "already there");
    kernel.putFile("d.gif", "GIF89a");
    kernel.putFile("d.gif.rzv", "already there");
    kernel.setText(u::edit3, KC_PROP_TEXT, "own password");
    kernel.dropped = {"c.gif", "d.gif"};
    rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
    onDropElsewhere(0, 0, 0);
    rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
    EXPECT_TRUE(kernel.choicesOffered.empty());
    EXPECT_EQ(kernel.messages.size(), 1u);
}

TEST(Summary, NamesTheFirstFailuresAndHintsAtMore) {
    rozorav::Tally tally;
    tally.done = 5;
    tally.skipped = 1;
    // Four failures are counted but only three reasons are listed. The summary lists those three
    // in order and ends with an ellipsis line.
    tally.failed = 4;
    tally.failures = {gbk("a.rzv：密码错误！"), gbk("b.rzv：文件已损坏，无法解密。"),
                      gbk("c.gif：文件无法读取：x")};
    EXPECT_EQ(rozorav::summaryText(tally),
              gbk("完成 5 个，跳过 1 个（已有同名文件，未覆盖），失败 4 个。\n"
                  "a.rzv：密码错误！\nb.rzv：文件已损坏，无法解密。\nc.gif：文件无法读取：x\n……"));
}

} // namespace
