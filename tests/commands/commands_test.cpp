#include "commands.h"
#include "fake_kernel.h"
#include "messages.h"
#include "program_state.h"
#include "texts.h"
#include "units.h"

#include <gtest/gtest.h>

namespace {

namespace u = rozorav::unit;
namespace texts = rozorav::texts;
namespace messages = rozorav::messages;
using rozorav::state;

const std::string kSeparatorPrefix = "@#$---@#$";
const std::string kPassword = texts::presetPassword;

// A protected file by the layout rule: the picture's tail (its longer half),
// the marker, the password, the marker, the picture's head.
std::string laidOut(const std::string &tail, const std::string &password, const std::string &head) {
    return tail + kSeparatorPrefix + password + kSeparatorPrefix + head;
}

// The window as the commands find it at start, with two files on "disk".
class Commands : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    void SetUp() override {
        kernel.setText(u::label1, KC_PROP_TEXT, texts::encryptPathStep);
        kernel.setText(u::label2, KC_PROP_TEXT, texts::decryptPathStep);
        kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
        kernel.files["pic.gif"] = "ABCDEFG";
    }
    void TearDown() override {
        rozorav::rozorav_shutdown();
        EXPECT_EQ(kernel.doubleReleases, 0);
        EXPECT_EQ(kernel.liveBlocks(), 0) << "a handler kept a text or buffer";
    }
    std::string caption1() const { return kernel.text(u::label1, KC_PROP_TEXT); }
    std::string caption2() const { return kernel.text(u::label2, KC_PROP_TEXT); }
    int64_t mode() const { return kernel.integer(u::dialog1, KC_PROP_DIALOG_MODE); }
    void choose(const std::string &name) { kernel.dialogAnswers.push_back({true, name}); }
    void cancel() { kernel.dialogAnswers.push_back({false, ""}); }
    void encrypt() { onEncrypt(0, 0, 0); }
    void decrypt() { onDecrypt(0, 0, 0); }
    // After a command only loadedFile holds a block of the kernel's.
    void expectOnlyTheLoadedFileHeld() const {
        EXPECT_TRUE(state.loadedFile.holds());
        EXPECT_FALSE(state.headBytes.holds());
        EXPECT_FALSE(state.tailBytes.holds());
        EXPECT_FALSE(state.protectedBytes.holds());
        EXPECT_EQ(kernel.liveBlocks(), 1);
    }
};

TEST_F(Commands, EncryptPathStepLoadsThePictureAndShowsItsPath) {
    choose("pic.gif");
    encrypt();
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "pic.gif");
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), "ABCDEFG");
    EXPECT_EQ(caption1(), texts::encryptPictureStep);
    EXPECT_EQ(kernel.dialogModesShown, std::vector<int64_t>{0});
}

TEST_F(Commands, EncryptPictureStepWritesTheProtectedFile) {
    choose("pic.gif");
    encrypt();
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.files["out.bin"], laidOut("DEFG", kPassword, "ABC"));
    EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::encryptDone});
    EXPECT_EQ(caption1(), texts::encryptPathStep);
    EXPECT_EQ(kernel.dialogModesShown, (std::vector<int64_t>{0, 1}));
    ASSERT_EQ(kernel.dialogsShown.size(), 2u);
    EXPECT_EQ(kernel.dialogsShown[0].fileTypes, messages::pictureTypes);
    EXPECT_EQ(kernel.dialogsShown[1].fileTypes, messages::protectTypes);
    EXPECT_EQ(kernel.dialogsShown[1].typeIndex, 0) << "the legacy format comes first";
    EXPECT_EQ(kernel.dialogsShown[1].proposedName, "") << "as the window always saved it";
    EXPECT_EQ(state.fileLength, 7);
    EXPECT_EQ(state.headLength, 3);
    expectOnlyTheLoadedFileHeld();
}

// Other passwords would find one separator in such a file and restore it.
TEST_F(Commands, PasswordHoldingTheMarkerIsRefused) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "x" + kSeparatorPrefix + "y");
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::passwordHoldsMarker});
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_EQ(kernel.dialogModesShown, std::vector<int64_t>{0}); // no save dialog
    EXPECT_EQ(caption1(), texts::encryptPictureStep);
    expectOnlyTheLoadedFileHeld();
}

TEST_F(Commands, EmptyPasswordIsRefusedEvenWithAPictureChosen) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::passwordNeeded});
    EXPECT_EQ(caption1(), texts::encryptPictureStep);
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_FALSE(state.protectedBytes.holds());
}

TEST_F(Commands, CancelledSaveWritesNothingAndLeavesTheDialogInSaveMode) {
    choose("pic.gif");
    encrypt();
    cancel();
    encrypt();
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(caption1(), texts::encryptPictureStep);
    EXPECT_EQ(mode(), 1);
    expectOnlyTheLoadedFileHeld();
    // The next click builds the file again from the picture still loaded.
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.files["out.bin"], laidOut("DEFG", kPassword, "ABC"));
    expectOnlyTheLoadedFileHeld();
}

TEST_F(Commands, APathStepAlwaysOpensAnOpenDialog) {
    choose("pic.gif");
    encrypt();
    cancel();
    encrypt();
    choose("pic.gif");
    decrypt();
    EXPECT_EQ(kernel.dialogModesShown, (std::vector<int64_t>{0, 1, 0}));
}

TEST_F(Commands, CancelledOpenDialogKeepsTheEarlierChoice) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::label1, KC_PROP_TEXT, texts::encryptPathStep);
    kernel.files["pic.gif"] = "changed";
    kernel.setText(u::dialog1, KC_PROP_FILE_NAME, "pic.gif");
    cancel();
    encrypt();
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), "ABCDEFG");
    EXPECT_EQ(caption1(), texts::encryptPathStep);
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "pic.gif");
}

TEST_F(Commands, CancelledOpenDialogWithNoFileNameChangesNothing) {
    cancel();
    encrypt();
    EXPECT_EQ(caption1(), texts::encryptPathStep);
    EXPECT_FALSE(state.loadedFile.holds());
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "");
}

TEST_F(Commands, UnreadableFileIsReportedAndKeepsTheEarlierPicture) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::label1, KC_PROP_TEXT, texts::encryptPathStep);
    choose("missing.gif");
    encrypt();
    ASSERT_EQ(kernel.messages.size(), 1u);
    EXPECT_EQ(kernel.messages[0].rfind(messages::cannotRead, 0), 0u);
    EXPECT_NE(kernel.messages[0].find("missing.gif"), std::string::npos);
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), "ABCDEFG");
    EXPECT_EQ(caption1(), texts::encryptPathStep);
}

TEST_F(Commands, AnEmptyFileIsAZeroBytePicture) {
    kernel.files["empty"] = "";
    choose("empty");
    encrypt();
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.files["out.bin"], kSeparatorPrefix + kPassword + kSeparatorPrefix);
}

TEST_F(Commands, FailedWriteIsReportedAndTheNextClickTriesAgain) {
    kernel.files["prot.bin"] = laidOut("DEFG", kPassword, "ABC");
    for (bool encrypting : {true, false}) {
        auto click = [&] { encrypting ? encrypt() : decrypt(); };
        kernel.unwritable = {"locked"};
        kernel.messages.clear();
        choose(encrypting ? "pic.gif" : "prot.bin");
        click();
        choose("locked");
        click();
        ASSERT_EQ(kernel.messages.size(), 1u);
        EXPECT_EQ(kernel.messages[0].rfind(messages::cannotSave, 0), 0u);
        EXPECT_EQ(kernel.files.count("locked"), 0u);
        EXPECT_EQ(encrypting ? caption1() : caption2(),
                  encrypting ? texts::encryptPictureStep : texts::decryptPictureStep);
        expectOnlyTheLoadedFileHeld();
        kernel.unwritable.clear();
        choose("locked");
        click();
        EXPECT_EQ(kernel.files.count("locked"), 1u);
        kernel.files.erase("locked");
    }
}

TEST_F(Commands, PasswordThatCannotBeHeldIsReportedAndNothingIsBuilt) {
    choose("pic.gif");
    encrypt();
    kernel.unreadableText = {u::edit3};
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::passwordUnencodable});
    EXPECT_FALSE(state.protectedBytes.holds());
    kernel.files["prot.bin"] = laidOut("DEFG", kPassword, "ABC");
    choose("prot.bin");
    decrypt();
    decrypt();
    EXPECT_EQ(kernel.messages.back(), messages::passwordUnencodable);
    EXPECT_EQ(kernel.writes, 0);
}

// The picture's tail ends like the separator begins: protected, it would hold
// the separator twice and never restore.
TEST_F(Commands, APictureThatCouldNeverBeRestoredIsNotWritten) {
    kernel.files["odd.gif"] = "0123456789ab" + kSeparatorPrefix + "pw";
    kernel.setText(u::edit3, KC_PROP_TEXT, "pw");
    choose("odd.gif");
    encrypt();
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::cannotRestoreLater});
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_EQ(caption1(), texts::encryptPictureStep);
    expectOnlyTheLoadedFileHeld();
}

TEST_F(Commands, OtherCaptionsDoNothing) {
    kernel.setText(u::label1, KC_PROP_TEXT, "x");
    kernel.setText(u::label2, KC_PROP_TEXT, "");
    choose("pic.gif");
    encrypt();
    decrypt();
    EXPECT_EQ(kernel.dialogModesShown.size(), 0u);
}

struct RestoreCase {
    const char *name;
    std::string file;
    std::string password;
    bool fits;
    std::string picture;
};

void PrintTo(const RestoreCase &c, std::ostream *os) {
    *os << c.name;
}

class Restore : public Commands, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, RestoresOrRefuses) {
    const RestoreCase &c = GetParam();
    kernel.files["prot.bin"] = c.file;
    kernel.setText(u::edit3, KC_PROP_TEXT, c.password);
    choose("prot.bin");
    decrypt();
    ASSERT_EQ(caption2(), texts::decryptPictureStep);
    choose("restored");
    decrypt();
    if (c.fits) {
        EXPECT_EQ(kernel.files["restored"], c.picture);
        EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::decryptDone});
        EXPECT_EQ(caption2(), texts::decryptPathStep);
    } else {
        EXPECT_EQ(kernel.files.count("restored"), 0u);
        EXPECT_EQ(kernel.messages, std::vector<std::string>{messages::legacyWrongPassword});
        EXPECT_EQ(caption2(), texts::decryptPictureStep);
        EXPECT_EQ(kernel.dialogModesShown, std::vector<int64_t>{0}); // no save dialog
    }
    EXPECT_EQ(fake::Kernel::bytesOf(state.loadedFile.get()), c.file);
    expectOnlyTheLoadedFileHeld();
}

const std::string kMarker = kSeparatorPrefix;
// Older writers took any password; this one's separator holds the separators
// of "x" and of "y".
const std::string kMarkerPasswordFile = laidOut("DEFG", "x" + kMarker + "y", "ABC");

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Restore,
    ::testing::Values(
        RestoreCase{"right", laidOut("DEFG", "pw", "ABC"), "pw", true, "ABCDEFG"},
        RestoreCase{"chinese", laidOut("DEF", kPassword, "ABC"), kPassword, true, "ABCDEF"},
        RestoreCase{"wrong", laidOut("DEFG", "pw", "ABC"), "pW", false, ""},
        RestoreCase{"blankDiffering", laidOut("DEFG", "pw", "ABC"), "pw ", false, ""},
        RestoreCase{"neverProtected", "GIF89a plain picture", "pw", false, ""},
        RestoreCase{"emptyFile", "", "pw", false, ""},
        RestoreCase{"emptyPassword", laidOut("DEFG", "", "ABC"), "", true, "ABCDEFG"},
        RestoreCase{"zeroBytes", laidOut("", "pw", ""), "pw", true, ""},
        RestoreCase{"oneByte", laidOut("Z", "pw", ""), "pw", true, "Z"},
        // The 62-byte picture "ab", separator, 40 'z' cut into 31 and 31.
        RestoreCase{"separatorInPicture",
                    laidOut(std::string(31, 'z'), "pw",
                            "ab" + kMarker + "pw" + kMarker + std::string(9, 'z')),
                    "pw", false, ""},
        RestoreCase{"firstPieceTwoBytesLonger", laidOut("CDEFG", "pw", "AB"), "pw", false, ""},
        RestoreCase{"secondPieceLonger", laidOut("EFG", "pw", "ABCD"), "pw", false, ""},
        RestoreCase{"markerInPasswordOlderFile", kMarkerPasswordFile, "x" + kMarker + "y", true,
                    "ABCDEFG"},
        RestoreCase{"markerInPasswordFirstPart", kMarkerPasswordFile, "x", false, ""},
        RestoreCase{"markerInPasswordSecondPart", kMarkerPasswordFile, "y", false, ""},
        // The marker closing one occurrence opens another: found twice, overlapping.
        RestoreCase{"overlapping", "x" + kMarker + kMarker + kMarker + "y", "", false, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Commands, WrongPasswordThenRightOneRetriesWithoutChoosingAgain) {
    kernel.files["prot.bin"] = laidOut("DEFG", kPassword, "ABC");
    choose("prot.bin");
    decrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "nope");
    decrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
    choose("restored");
    decrypt();
    EXPECT_EQ(kernel.files["restored"], "ABCDEFG");
}

TEST_F(Commands, DecryptPictureStepUsesWhatTheEncryptPathStepLoaded) {
    kernel.files["prot.bin"] = laidOut("YZ", kPassword, "X");
    choose("pic.gif");
    decrypt(); // loads the plain picture
    choose("prot.bin");
    encrypt(); // replaces loadedFile with the protected file
    choose("restored");
    decrypt();
    EXPECT_EQ(kernel.files["restored"], "XYZ");
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "prot.bin");
}

TEST_F(Commands, ProtectAndRestoreRoundTrip) {
    std::string picture;
    for (int i = 0; i < 1000; ++i)
        picture.push_back(static_cast<char>(i * 7));
    kernel.files["pic.gif"] = picture;
    choose("pic.gif");
    encrypt();
    choose("prot.bin");
    encrypt();
    choose("prot.bin");
    decrypt();
    choose("back.gif");
    decrypt();
    EXPECT_EQ(kernel.files["back.gif"], picture);
    EXPECT_EQ(kernel.messages,
              (std::vector<std::string>{messages::encryptDone, messages::decryptDone}));
}

} // namespace
