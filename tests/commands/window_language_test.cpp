// The window in English: the captions the start gives the labels, the two-click
// flows, the dialogs' types and the messages, the engine's causes and the drop
// summary; Chinese stays byte for byte as it was.
#include "commands.h"
#include "fake_kernel.h"
#include "handlers.h"
#include "program_state.h"
#include "several_files.h"
#include "texts.h"
#include "units.h"
#include "window_jobs.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

namespace u = rozorav::unit;
namespace texts = rozorav::texts;
using rozorav::Language;

// The preset password, put into edit3 by SetUp. Decryption uses it until a test changes edit3.
const std::string kPassword = texts::presetPassword;

class WindowLanguage : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    // Captured when the fixture is constructed, before SetUp, so TearDown restores the language
    // the global environment chose after a test switched it.
    Language before = rozorav::windowLanguageInUse();
    void SetUp() override {
        // What the stored window definition gives the labels.
        kernel.setText(u::label1, KC_PROP_TEXT, texts::encryptPathStep.chinese);
        kernel.setText(u::label2, KC_PROP_TEXT, texts::decryptPathStep.chinese);
        kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
        kernel.putFile("pic.gif", "ABCDEFG");
    }
    void TearDown() override {
        // Runs while the fake kernel member is still alive, because members are destroyed only
        // after TearDown.
        rozorav::rozorav_shutdown();
        rozorav::useWindowLanguage(before);
    }
    std::string caption1() const { return kernel.text(u::label1, KC_PROP_TEXT); }
    std::string caption2() const { return kernel.text(u::label2, KC_PROP_TEXT); }
    // Queues a confirmed answer. The fake's dialog takes answers front first, one per dialog
    // shown; type is the offered type chosen.
    void choose(const std::string &name, int64_t type = 0) {
        kernel.dialogAnswers.push_back({true, name, type});
    }
};

TEST_F(WindowLanguage, ChineseKeepsTheStoredCaptions) {
    rozorav::useWindowLanguage(Language::chinese);
    rozorav::speakWindowLanguage();
    EXPECT_EQ(caption1(), "\xBC\xD3\xC3\xDC\xC2\xB7\xBE\xB6"); // 加密路径
    EXPECT_EQ(caption2(), "\xBD\xE2\xC3\xDC\xC2\xB7\xBE\xB6"); // 解密路径
}

TEST_F(WindowLanguage, EnglishProtectsAndRestoresThroughBothSteps) {
    rozorav::useWindowLanguage(Language::english);
    rozorav::speakWindowLanguage();
    ASSERT_EQ(caption1(), "Open picture");
    ASSERT_EQ(caption2(), "Open .rzv");

    // The first onEncrypt opens the picture and the second saves it, each taking one queued
    // answer.
    choose("pic.gif");
    onEncrypt(0, 0, 0);
    EXPECT_EQ(caption1(), "Protect it");
    // rfind(prefix, 0) == 0 tests whether the offered types start with that prefix.
    EXPECT_EQ(kernel.dialogsShown.back().fileTypes.rfind("Pictures (", 0), 0u);
    // Saves with the legacy type index; the fake remembers it for this types text.
    choose("pic.rzv", texts::legacyTypeIndex);
    onEncrypt(0, 0, 0);
    EXPECT_EQ(kernel.dialogsShown.back().fileTypes.rfind("Encrypted format (recommended)", 0), 0u);
    EXPECT_EQ(kernel.messages, std::vector<std::string>{"The picture is protected!"});
    EXPECT_EQ(kernel.choicesOffered, std::vector<std::string>{"Remove the original"});
    EXPECT_EQ(caption1(), "Open picture");

    kernel.messages.clear();
    choose("pic.rzv");
    onDecrypt(0, 0, 0);
    EXPECT_EQ(caption2(), "Restore it");
    EXPECT_EQ(kernel.dialogsShown.back().fileTypes, "Protected files (*.rzv);;All files (*)");
    // With a different password, the second step fails.
    kernel.setText(u::edit3, KC_PROP_TEXT, "another");
    onDecrypt(0, 0, 0);
    EXPECT_EQ(kernel.messages,
              std::vector<std::string>{"Wrong password, or this is not a protected picture file!"});
    // Escape takes the English second step back to the English first.
    onBackToPathSteps(0, 0, 0);
    EXPECT_EQ(caption2(), "Open .rzv");
}

TEST_F(WindowLanguage, EnglishFailuresNameTheirCauseInEnglish) {
    rozorav::useWindowLanguage(Language::english);
    rozorav::speakWindowLanguage();
    kernel.putFile("album/inside.gif", "x");
    choose("album");
    onEncrypt(0, 0, 0);
    EXPECT_EQ(kernel.messages, std::vector<std::string>{"Cannot read the file: album\nit is a folder"});
    // The caption is unchanged because the failed read left the first step waiting.
    EXPECT_EQ(caption1(), "Open picture") << "nothing was loaded";
}

struct SummaryCase {
    Language language;
    rozorav::Tally tally;
    const char *text;
};

// This test has no fixture, so it saves and restores the language by hand.
TEST(WindowLanguageSummary, DropSummaryInEachLanguage) {
    const Language before = rozorav::windowLanguageInUse();
    // Each tally holds done, skipped, failed and reasons. With two failures but one reason, the
    // expected text lists that reason and then a line of "...".
    const SummaryCase cases[] = {
        {Language::english, {2, 0, 0, {}}, "2 done, 0 skipped, 0 failed."},
        {Language::english,
         {1, 1, 2, {"a.gif: it is a folder"}},
         "1 done, 1 skipped (a file of the same name exists; not replaced), 2 failed.\n"
         "a.gif: it is a folder\n..."},
        // 完成 2 个，跳过 0 个，失败 0 个。
        {Language::chinese,
         {2, 0, 0, {}},
         "\xCD\xEA\xB3\xC9 2 \xB8\xF6\xA3\xAC\xCC\xF8\xB9\xFD 0 \xB8\xF6\xA3\xAC\xCA\xA7\xB0\xDC 0 "
         "\xB8\xF6\xA1\xA3"},
    };
    for (const SummaryCase &c : cases) {
        rozorav::useWindowLanguage(c.language);
        EXPECT_EQ(rozorav::summaryText(c.tally), c.text);
    }
    rozorav::useWindowLanguage(before);
}

} // namespace
