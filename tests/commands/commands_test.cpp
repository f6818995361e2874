/*
 * Drives the window's two commands, onEncrypt and onDecrypt, through the fake kernel, one click
 * per step. The caption on label1 or label2 says whether a command is at its path step or its
 * picture step. The path step opens an open dialog and records the chosen path. The picture step
 * checks the password, reads the file and writes through a save dialog, in the legacy layout
 * modelled by laidOut or, with the strong type, in the strong format. Dialog answers are queued
 * beforehand to stand in for the user. The tests compare captions, messages, files, the dialogs
 * shown, and the kernel blocks still held by state.
 */
#include "commands.h"
#include "fake_kernel.h"
#include "gbk.h"
#include "texts.h"
#include "program_state.h"
#include "path_step.h"
#include "strong/strong_format.h"
#include "window_jobs.h"
#include "units.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using rozorav::say;

namespace u = rozorav::unit;
namespace texts = rozorav::texts;
using rozorav::state;

// The legacy marker that goes on both sides of the password. A password holding it is refused when
// protecting.
const std::string kSeparatorPrefix = "@#$---@#$";
// The password box's preset text. It protects only in the legacy format; a strong save with it is
// refused.
const std::string kPassword = texts::presetPassword;

// A protected file by the layout rule: the picture's tail (its longer half),
// the marker, the password, the marker, the picture's head.
std::string laidOut(const std::string &tail, const std::string &password, const std::string &head) {
    // Example: the 7-byte "ABCDEFG" splits into head "ABC" (3 bytes, the length halved and rounded
    // down) and tail "DEFG". That gives "DEFG" + marker + password + marker + "ABC".
    return tail + kSeparatorPrefix + password + kSeparatorPrefix + head;
}

// The window as the commands find it at start, with two files on "disk".
class Commands : public ::testing::Test {
  protected:
    fake::Kernel kernel;
    // Both commands start at their path steps with the preset password, and one 7-byte picture is
    // on disk.
    void SetUp() override {
        kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
        kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
        kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
        kernel.putFile("pic.gif", "ABCDEFG");
    }
    // After shutdown, no block was released twice and none is left live.
    void TearDown() override {
        rozorav::rozorav_shutdown();
        EXPECT_EQ(kernel.doubleReleases, 0);
        EXPECT_EQ(kernel.liveBlocks(), 0) << "a handler kept a text or buffer";
    }
    std::string caption1() const { return kernel.text(u::label1, KC_PROP_TEXT); }
    std::string caption2() const { return kernel.text(u::label2, KC_PROP_TEXT); }
    // 0 is the open mode and 1 the save mode, as dialogModesShown records them.
    int64_t mode() const { return kernel.integer(u::dialog1, KC_PROP_DIALOG_MODE); }
    // Queues an accepted answer with this name for a dialog a later click opens.
    void choose(const std::string &name) { kernel.dialogAnswers.push_back({true, name}); }
    // The save dialog answered with the legacy format's type.
    void saveLegacy(const std::string &name) {
        kernel.dialogAnswers.push_back({true, name, texts::legacyTypeIndex});
    }
    // Queues a cancelled answer with no name.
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

// The step that needs the bytes reads them: a strong save streams them.
TEST_F(Commands, EncryptPathStepShowsThePathAndReadsNothingYet) {
    // A path step only records the path: edit1 shows it, loadedPath has it, nothing is read, and
    // the caption moves on to the picture step.
    choose("pic.gif");
    encrypt();
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "pic.gif");
    EXPECT_EQ(rozorav::loadedPath(), "pic.gif");
    EXPECT_FALSE(state.loadedFile.holds());
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    EXPECT_EQ(kernel.dialogModesShown, std::vector<int64_t>{0});
}

// The 7-byte picture laid out with head 3 and tail 4. The save dialog opens on the strong type and
// is answered with the legacy one.
TEST_F(Commands, EncryptPictureStepWritesTheProtectedFile) {
    choose("pic.gif");
    encrypt();
    saveLegacy("out.bin");
    encrypt();
    EXPECT_EQ(kernel.file("out.bin"), laidOut("DEFG", kPassword, "ABC"));
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::encryptDone)});
    EXPECT_EQ(caption1(), say(texts::encryptPathStep));
    EXPECT_EQ(kernel.dialogModesShown, (std::vector<int64_t>{0, 1}));
    ASSERT_EQ(kernel.dialogsShown.size(), 2u);
    EXPECT_EQ(kernel.dialogsShown[0].fileTypes, say(texts::pictureTypes));
    EXPECT_EQ(kernel.dialogsShown[1].fileTypes, say(texts::protectTypes));
    EXPECT_EQ(kernel.dialogsShown[1].typeIndex, texts::strongTypeIndex)
        << "never chosen, the strong format";
    // The proposed name is the picture's path plus ".rzv".
    EXPECT_EQ(kernel.dialogsShown[1].proposedName, "pic.gif.rzv") << "the same for both types";
    // fileLength 7 gives headLength 7 / 2 = 3; the tail keeps the longer half.
    EXPECT_EQ(state.fileLength, 7);
    EXPECT_EQ(state.headLength, 3);
    expectOnlyTheLoadedFileHeld();
}

// Other passwords would find one separator in such a file and restore it.
TEST_F(Commands, PasswordHoldingTheMarkerIsRefused) {
    // The queued "out.bin" answer is never taken: the refusal comes before any save dialog.
    // liveBlocks 0 shows that the picture was not read either.
    choose("pic.gif");
    encrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "x" + kSeparatorPrefix + "y");
    choose("out.bin");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::passwordHoldsMarker)});
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_EQ(kernel.dialogModesShown, std::vector<int64_t>{0}); // no save dialog
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    EXPECT_EQ(kernel.liveBlocks(), 0);
}

// Refused at the picture step; the caption stays there, so the next click tries again.
TEST_F(Commands, EmptyPasswordIsRefusedEvenWithAPictureChosen) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::passwordNeeded)});
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_FALSE(state.protectedBytes.holds());
}

// A cancelled save dialog leaves the dialog in save mode (1), and nothing was read: liveBlocks is
// 0.
TEST_F(Commands, CancelledSaveWritesNothingAndLeavesTheDialogInSaveMode) {
    choose("pic.gif");
    encrypt();
    cancel();
    encrypt();
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(kernel.liveBlocks(), 0);
    // The next click builds the file from the picture still chosen.
    saveLegacy("out.bin");
    encrypt();
    EXPECT_EQ(kernel.file("out.bin"), laidOut("DEFG", kPassword, "ABC"));
    expectOnlyTheLoadedFileHeld();
}

// Even with the dialog left in save mode, the decrypt path step opens it as an open dialog (0)
// again.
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
    // The caption is set back to the path step, so the next click is a path step once more.
    kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
    kernel.putFile("pic.gif", "changed");
    // The dialog already holds "pic.gif", yet a cancel with a name in it is no choice: the earlier
    // path stays and the changed bytes are not loaded.
    kernel.setText(u::dialog1, KC_PROP_FILE_NAME, "pic.gif");
    cancel();
    encrypt();
    EXPECT_EQ(rozorav::loadedPath(), "pic.gif");
    EXPECT_EQ(caption1(), say(texts::encryptPathStep));
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "pic.gif");
}

// No file was ever chosen, so a cancel leaves the path box empty and nothing loaded.
TEST_F(Commands, CancelledOpenDialogWithNoFileNameChangesNothing) {
    cancel();
    encrypt();
    EXPECT_EQ(caption1(), say(texts::encryptPathStep));
    EXPECT_FALSE(state.loadedFile.holds());
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "");
}

TEST_F(Commands, UnreadableFileIsReportedAndKeepsTheEarlierPicture) {
    choose("pic.gif");
    encrypt();
    kernel.setText(u::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
    choose("missing.gif");
    encrypt();
    ASSERT_EQ(kernel.messages.size(), 1u);
    // rfind(x, 0) == 0 means the message starts with x.
    EXPECT_EQ(kernel.messages[0].rfind(say(texts::cannotRead), 0), 0u);
    EXPECT_NE(kernel.messages[0].find("missing.gif"), std::string::npos);
    EXPECT_EQ(rozorav::loadedPath(), "pic.gif");
    EXPECT_EQ(caption1(), say(texts::encryptPathStep));
}

TEST_F(Commands, AnEmptyFileIsAZeroBytePicture) {
    kernel.putFile("empty", "");
    choose("empty");
    encrypt();
    saveLegacy("out.bin");
    encrypt();
    // Zero bytes split into an empty head and an empty tail: only marker, password and marker
    // remain.
    EXPECT_EQ(kernel.file("out.bin"), kSeparatorPrefix + kPassword + kSeparatorPrefix);
}

// The same case for both commands: a failed write is reported, and after the failure the same save
// succeeds. Only loadedFile still holds a block in between.
TEST_F(Commands, FailedWriteIsReportedAndTheNextClickTriesAgain) {
    kernel.putFile("prot.bin", laidOut("DEFG", kPassword, "ABC"));
    for (bool encrypting : {true, false}) {
        auto click = [&] { encrypting ? encrypt() : decrypt(); };
        kernel.unwritable = {"locked"};
        kernel.messages.clear();
        choose(encrypting ? "pic.gif" : "prot.bin");
        click();
        // Encrypting needs the legacy type answered in its save dialog; the decrypt command's save
        // dialog takes a plain answer.
        encrypting ? saveLegacy("locked") : choose("locked");
        click();
        ASSERT_EQ(kernel.messages.size(), 1u);
        EXPECT_EQ(kernel.messages[0].rfind(say(texts::cannotSave), 0), 0u);
        EXPECT_EQ(kernel.file("locked"), "<none>");
        EXPECT_EQ(encrypting ? caption1() : caption2(),
                  encrypting ? say(texts::encryptPictureStep) : say(texts::decryptPictureStep));
        expectOnlyTheLoadedFileHeld();
        kernel.unwritable.clear();
        encrypting ? saveLegacy("locked") : choose("locked");
        click();
        EXPECT_NE(kernel.file("locked"), "<none>");
        std::filesystem::remove("locked");
    }
}

TEST_F(Commands, PasswordThatCannotBeHeldIsReportedAndNothingIsBuilt) {
    choose("pic.gif");
    encrypt();
    // Reading the password box now fails, so the password cannot be held at all.
    kernel.unreadableText = {u::edit3};
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::passwordUnencodable)});
    EXPECT_FALSE(state.protectedBytes.holds());
    kernel.putFile("prot.bin", laidOut("DEFG", kPassword, "ABC"));
    choose("prot.bin");
    decrypt();
    // Path step, then picture step: the decrypt command also stops with the same message and
    // writes nothing.
    decrypt();
    EXPECT_EQ(kernel.messages.back(), say(texts::passwordUnencodable));
    EXPECT_EQ(kernel.writes, 0);
}

// The picture's tail ends like the separator begins: protected, it would hold
// the separator twice and never restore.
TEST_F(Commands, APictureThatCouldNeverBeRestoredIsNotWritten) {
    // 23 bytes: head "0123456789a" (11), tail "b" + marker + "pw" (12). Laid out with "pw", marker
    // + "pw" + marker would begin at offset 1 and again at offset 12.
    kernel.putFile("odd.gif", "0123456789ab" + kSeparatorPrefix + "pw");
    kernel.setText(u::edit3, KC_PROP_TEXT, "pw");
    choose("odd.gif");
    encrypt();
    saveLegacy("out.bin");
    encrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::cannotRestoreLater)});
    EXPECT_EQ(kernel.writes, 0);
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    expectOnlyTheLoadedFileHeld();
}

// Neither caption names a step, so neither click opens any dialog.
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
    // Whether the password opens the file; `picture` is what should then be restored.
    bool fits;
    std::string picture;
};

void PrintTo(const RestoreCase &c, std::ostream *os) {
    *os << c.name;
}

class Restore : public Commands, public ::testing::WithParamInterface<RestoreCase> {};

// Path step, then picture step into "restored". A refusal comes before the save dialog, keeps the
// caption at the picture step and leaves loadedFile holding the protected file's bytes.
TEST_P(Restore, RestoresOrRefuses) {
    const RestoreCase &c = GetParam();
    kernel.putFile("prot.bin", c.file);
    kernel.setText(u::edit3, KC_PROP_TEXT, c.password);
    choose("prot.bin");
    decrypt();
    ASSERT_EQ(caption2(), say(texts::decryptPictureStep));
    choose("restored");
    decrypt();
    if (c.fits) {
        EXPECT_EQ(kernel.file("restored"), c.picture);
        EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::decryptDone)});
        EXPECT_EQ(kernel.offeredToOpen, std::vector<std::string>{"restored"});
        EXPECT_EQ(caption2(), say(texts::decryptPathStep));
    } else {
        EXPECT_EQ(kernel.file("restored"), "<none>");
        EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::legacyWrongPassword)});
        EXPECT_EQ(caption2(), say(texts::decryptPictureStep));
        EXPECT_TRUE(kernel.offeredToOpen.empty());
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

// The failed click makes no save dialog, so no answer is needed for it. The file loaded at the
// first click serves the retry, and "restored" is taken by the third.
TEST_F(Commands, WrongPasswordThenRightOneRetriesWithoutChoosingAgain) {
    kernel.putFile("prot.bin", laidOut("DEFG", kPassword, "ABC"));
    choose("prot.bin");
    decrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, "nope");
    decrypt();
    kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
    choose("restored");
    decrypt();
    EXPECT_EQ(kernel.file("restored"), "ABCDEFG");
}

// Both commands share loadedFile: the encrypt path step's "prot.bin" is what the decrypt picture
// step restores. Head "X" and tail "YZ" give "XYZ".
TEST_F(Commands, DecryptPictureStepUsesWhatTheEncryptPathStepLoaded) {
    kernel.putFile("prot.bin", laidOut("YZ", kPassword, "X"));
    choose("pic.gif");
    decrypt(); // loads the plain picture
    choose("prot.bin");
    encrypt(); // replaces loadedFile with the protected file
    choose("restored");
    decrypt();
    EXPECT_EQ(kernel.file("restored"), "XYZ");
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), "prot.bin");
}

TEST_F(Commands, ProtectAndRestoreRoundTrip) {
    std::string picture;
    for (int i = 0; i < 1000; ++i)
        picture.push_back(static_cast<char>(i * 7));
    kernel.putFile("pic.gif", picture);
    choose("pic.gif");
    encrypt();
    saveLegacy("prot.bin");
    encrypt();
    choose("prot.bin");
    decrypt();
    choose("back.gif");
    decrypt();
    EXPECT_EQ(kernel.file("back.gif"), picture);
    EXPECT_EQ(kernel.messages,
              (std::vector<std::string>{say(texts::encryptDone), say(texts::decryptDone)}));
}

// A cancelled dialog at any step of either command changes nothing: the
// caption, the path box, the loaded file and the files stay as they were.
struct CancelCase {
    const char *name;
    bool encrypting;
    bool atPictureStep;
};

class CancelAnyDialog : public Commands, public ::testing::WithParamInterface<CancelCase> {};

// At the picture step the cancel is of the save dialog; at the path step it is of the open dialog.
TEST_P(CancelAnyDialog, ChangesNothing) {
    const CancelCase &c = GetParam();
    kernel.putFile("prot.bin", laidOut("DEFG", kPassword, "ABC"));
    auto click = [&] { c.encrypting ? encrypt() : decrypt(); };
    if (c.atPictureStep) {
        choose(c.encrypting ? "pic.gif" : "prot.bin");
        click();
    }
    // Taken before the cancelled click to compare after it.
    const std::string caption = c.encrypting ? caption1() : caption2();
    const std::string pathBox = kernel.text(u::edit1, KC_PROP_TEXT);
    cancel();
    click();
    EXPECT_EQ(c.encrypting ? caption1() : caption2(), caption);
    EXPECT_EQ(kernel.text(u::edit1, KC_PROP_TEXT), pathBox);
    // Only "pic.gif" and "prot.bin" are in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2) << "a new file";
    EXPECT_EQ(kernel.file("prot.bin"), laidOut("DEFG", kPassword, "ABC"));
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(kernel.dialogModesShown.back(), c.atPictureStep ? 1 : 0);
    // The legacy rule reads a protected file before its save dialog; a
    // picture is read only once its format is chosen.
    EXPECT_EQ(state.loadedFile.holds(), c.atPictureStep && !c.encrypting);
}

INSTANTIATE_TEST_SUITE_P(Steps, CancelAnyDialog,
                         ::testing::Values(CancelCase{"encryptPath", true, false},
                                           CancelCase{"encryptSave", true, true},
                                           CancelCase{"decryptPath", false, false},
                                           CancelCase{"decryptSave", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Commands, LegacyRestoreProposesTheNameWithoutRzv) {
    kernel.putFile("d/photo.gif.rzv", laidOut("DEFG", kPassword, "ABC"));
    choose("d/photo.gif.rzv");
    decrypt();
    choose("back");
    decrypt();
    // The proposed name drops ".rzv" and keeps the folder.
    EXPECT_EQ(kernel.dialogsShown.back().proposedName, "d/photo.gif");
    EXPECT_EQ(kernel.dialogsShown.back().mode, 1);
}

// The strong format through the fake kernel: the output goes to a real
// folder through the atomic file, small derivation costs only here.
const std::string kStrongPassword = "own password";

class Strong : public Commands {
  protected:
    std::filesystem::path dir;
    // The cheapest key derivation seals here; TearDown puts fixedKdfParams back so later tests
    // seal as usual. Real output goes to a folder named by the process id.
    void SetUp() override {
        Commands::SetUp();
        // The preset password never seals a strong file.
        kernel.setText(u::edit3, KC_PROP_TEXT, kStrongPassword);
        rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
        dir = std::filesystem::temp_directory_path() /
              ("rozorav-commands-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
        std::filesystem::remove_all(dir);
        Commands::TearDown();
    }
    std::string at(const char *name) const { return (dir / name).string(); }
    static std::string readAll(const std::string &path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Protects `picture` (as "pics/photo.gif") in the strong format into `out`.
    void protectStrong(const std::string &picture, const std::string &out) {
        kernel.putFile("pics/photo.gif", picture);
        choose("pics/photo.gif");
        encrypt();
        kernel.dialogAnswers.push_back({true, out, texts::strongTypeIndex});
        encrypt();
    }
    // Loads `protectedBytes` as "in/photo.rzv" for the decrypt command.
    void loadForRestore(const std::string &protectedBytes) {
        kernel.putFile("in/photo.rzv", protectedBytes);
        choose("in/photo.rzv");
        decrypt();
        kernel.messages.clear();
    }
};

// Deterministic bytes that vary with position, of any size.
std::string somePicture(size_t size) {
    std::string picture;
    for (size_t i = 0; i < size; ++i)
        picture.push_back(static_cast<char>((i * 31) ^ (i >> 5)));
    return picture;
}

TEST_F(Strong, RoundTripProposesNamesAndRemembersTheType) {
    const std::string picture = somePicture(1000);
    protectStrong(picture, at("photo.rzv"));
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::encryptDone)});
    const std::string sealed = readAll(at("photo.rzv"));
    // The strong magic's first four bytes.
    EXPECT_EQ(sealed.substr(0, 4), "\x89RZV");
    // The strong save ran as at least one job of the kernel's.
    EXPECT_GE(kernel.jobs, 1);
    // The next save starts with the strong type and proposes NAME.rzv.
    choose("pics/photo.gif");
    encrypt();
    cancel();
    encrypt();
    // The type chosen at the last save is offered first at the next one.
    EXPECT_EQ(kernel.dialogsShown.back().typeIndex, texts::strongTypeIndex);
    EXPECT_EQ(kernel.dialogsShown.back().proposedName, "pics/photo.gif.rzv");

    loadForRestore(sealed);
    choose(at("back.gif").c_str());
    decrypt();
    // The stored name "photo.gif" goes in the protected file's folder "in", not "in/photo" from
    // its own name.
    EXPECT_EQ(kernel.dialogsShown.back().proposedName, "in/photo.gif");
    EXPECT_EQ(readAll(at("back.gif")), picture);
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::decryptDone)});
    EXPECT_EQ(kernel.offeredToOpen, std::vector<std::string>{at("back.gif")});
    EXPECT_EQ(caption2(), say(texts::decryptPathStep));
}

struct StrongFailure {
    const char *name;
    std::string password;   // at restore
    // Counted from the end, the byte whose lowest bit is flipped; 1 is the last byte.
    int64_t damagedFromEnd; // 0: intact
    size_t pictureSize;
    texts::Words message;
    // Whether the refusal comes only once the save dialog was answered.
    bool saveDialog; // the failure shows after the save dialog
};

void PrintTo(const StrongFailure &c, std::ostream *os) {
    *os << c.name;
}

class StrongRefused : public Strong, public ::testing::WithParamInterface<StrongFailure> {};

// Whatever the failure, "back.gif" does not appear and the folder holds only "photo.rzv": no
// partial or temporary file remains. The caption stays at the picture step.
TEST_P(StrongRefused, LeavesNoOutput) {
    const StrongFailure &c = GetParam();
    protectStrong(somePicture(c.pictureSize), at("photo.rzv"));
    std::string sealed = readAll(at("photo.rzv"));
    if (c.damagedFromEnd)
        sealed[sealed.size() - static_cast<size_t>(c.damagedFromEnd)] ^= 1;
    loadForRestore(sealed);
    kernel.setText(u::edit3, KC_PROP_TEXT, c.password);
    const size_t dialogs = kernel.dialogsShown.size();
    choose(at("back.gif").c_str());
    decrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(c.message)});
    EXPECT_EQ(kernel.dialogsShown.size(), dialogs + (c.saveDialog ? 1 : 0));
    EXPECT_FALSE(std::filesystem::exists(at("back.gif")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a leftover";
    EXPECT_EQ(caption2(), say(texts::decryptPictureStep));
    // Drops the "back.gif" answer when a refusal before the save dialog left it unused.
    kernel.dialogAnswers.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StrongRefused,
    ::testing::Values(
        StrongFailure{"wrongPassword", "nope", 0, 1000, texts::wrongPassword, false},
        StrongFailure{"emptyPassword", "", 0, 1000, texts::passwordNeeded, false},
        StrongFailure{"damagedFirstChunk", kStrongPassword, 1, 1000, texts::damagedFile,
                      false},
        // The whole file is checked before the save dialog opens.
        StrongFailure{"damagedLastChunk", kStrongPassword, 1, 200000, texts::damagedFile,
                      false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Strong, AFailedWriteIsReportedAndLeavesNothing) {
    // The folder "missing" does not exist, so the write fails.
    protectStrong("pixels", at("missing/photo.rzv"));
    ASSERT_EQ(kernel.messages.size(), 1u);
    EXPECT_EQ(kernel.messages[0].rfind("\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB", 0), 0u) // 无法写入
        << kernel.messages[0];
    EXPECT_NE(kernel.messages[0].find("missing/photo.rzv"), std::string::npos);
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
    // Nothing was left in the folder, not even part of a file.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A legacy file that starts like a strong one is restored by the legacy rule.
TEST_F(Strong, LegacyFileWithTheMagicRestoresByTheLegacyRule) {
    const std::string tail = std::string("\x89RZVS\r\n\x1A", 8) + "xy";
    // Tail and head are 10 bytes each. The restored picture is head then tail, magic included.
    loadForRestore(laidOut(tail, kStrongPassword, "0123456789"));
    choose("back");
    decrypt();
    EXPECT_EQ(kernel.file("back"), "0123456789" + tail);
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(texts::decryptDone)});
    EXPECT_EQ(kernel.offeredToOpen, std::vector<std::string>{"back"});
}

// Strong passwords are the typed characters' UTF-8 bytes, the legacy ones GBK.
TEST_F(Strong, PasswordIsSealedAsUtf8) {
    // These bytes are in the password box when sealing.
    kernel.setText(u::edit3, KC_PROP_TEXT, "\xC3\xDC\xC2\xEB"); // 密码 in GBK
    protectStrong("pixels", at("photo.rzv"));
    const std::string sealed = readAll(at("photo.rzv"));
    rozorav::protect::strong::Keyring keyring("\xE5\xAF\x86\xE7\xA0\x81"); // 密码 in UTF-8
    std::vector<uint8_t> out;
    rozorav::protect::strong::MemorySource source(
        {reinterpret_cast<const uint8_t *>(sealed.data()), sealed.size()});
    rozorav::protect::strong::VectorSink sink(out);
    // Opening with a keyring from the UTF-8 bytes succeeds and gives the picture back.
    EXPECT_EQ(rozorav::protect::strong::open(keyring, source, sink).error,
              rozorav::protect::strong::Error::None);
    EXPECT_EQ(std::string(out.begin(), out.end()), "pixels");
}

} // namespace

namespace {

// A save onto the file being worked on, by any name of it, is refused and
// leaves it as it was; so is a strong save with the preset password.
struct SaveRefusal {
    const char *name;
    bool encrypting;
    std::string target;   // as answered in the save dialog
    int64_t typeIndex;    // chosen there
    std::string password; // in the password box
    texts::Words message;
};

void PrintTo(const SaveRefusal &c, std::ostream *os) {
    *os << c.name;
}

class SaveRefused : public Strong, public ::testing::WithParamInterface<SaveRefusal> {};

// "pics/other-name.gif" is a hard link, the same file under a second name. "pics/photo.rzv" is
// laid out with the case's password, so a decrypt reaches its save dialog.
TEST_P(SaveRefused, LeavesEveryFileAsItWas) {
    const SaveRefusal &c = GetParam();
    const std::string picture = somePicture(500);
    kernel.putFile("pics/photo.gif", picture);
    kernel.putFile("pics/photo.rzv", laidOut("DEFG", c.password, "ABC"));
    std::filesystem::create_hard_link("pics/photo.gif", "pics/other-name.gif");
    kernel.setText(u::edit3, KC_PROP_TEXT, c.password);
    choose(c.encrypting ? "pics/photo.gif" : "pics/photo.rzv");
    c.encrypting ? encrypt() : decrypt();
    kernel.dialogAnswers.push_back({true, c.target, c.typeIndex});
    c.encrypting ? encrypt() : decrypt();
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(c.message)});
    EXPECT_EQ(kernel.file("pics/photo.gif"), picture);
    EXPECT_EQ(kernel.file("pics/photo.rzv"), laidOut("DEFG", c.password, "ABC"));
    // Still just the picture, its link and the protected file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("pics"), {}), 3) << "a new file";
    EXPECT_EQ(c.encrypting ? caption1() : caption2(),
              c.encrypting ? say(texts::encryptPictureStep) : say(texts::decryptPictureStep));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SaveRefused,
    ::testing::Values(
        SaveRefusal{"strongOverThePicture", true, "pics/photo.gif", texts::strongTypeIndex,
                    kStrongPassword, texts::sameFileAsInput},
        SaveRefusal{"legacyOverThePicture", true, "pics/photo.gif", texts::legacyTypeIndex,
                    kStrongPassword, texts::sameFileAsInput},
        SaveRefusal{"overThePictureByAnotherName", true, "pics/other-name.gif",
                    texts::strongTypeIndex, kStrongPassword, texts::sameFileAsInput},
        SaveRefusal{"restoredOverTheProtectedFile", false, "pics/photo.rzv", 0, kStrongPassword,
                    texts::sameFileAsInput},
        SaveRefusal{"presetPasswordForStrong", true, "pics/new.rzv", texts::strongTypeIndex,
                    kPassword, texts::presetNotForStrong}),
    [](const auto &info) { return std::string(info.param.name); });

// The preset password still serves the legacy format.
TEST_F(Strong, PresetPasswordProtectsInTheLegacyFormat) {
    kernel.setText(u::edit3, KC_PROP_TEXT, kPassword);
    choose("pic.gif");
    encrypt();
    saveLegacy("out.bin");
    encrypt();
    EXPECT_EQ(kernel.file("out.bin"), laidOut("DEFG", kPassword, "ABC"));
}

// After a protect the window offers to remove the picture; the engine removes
// it only when the protected file, read back from the disk, gives it again.
struct RemovalCase {
    const char *name;
    int typeIndex;
    bool take;   // the choice is taken
    bool damage; // the protected file loses its last byte while the box is open
    bool pictureStays;
    const char *outcome; // UTF-8, the message after the choice; "" for none
};

void PrintTo(const RemovalCase &c, std::ostream *os) {
    *os << c.name;
}

class RemoveOriginal : public Strong, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemoveOriginal, OnlyAVerifiedPictureGoes) {
    const RemovalCase &c = GetParam();
    // takeChoice answers the offered removal. whileChoiceShown runs while the choice is shown and
    // drops the protected file's last byte, so reading it back no longer gives the picture.
    kernel.takeChoice = c.take;
    if (c.damage)
        kernel.whileChoiceShown = [this] {
            const std::string written = kernel.file("pic.gif.rzv");
            kernel.putFile("pic.gif.rzv", written.substr(0, written.size() - 1));
        };
    choose("pic.gif");
    encrypt();
    kernel.dialogAnswers.push_back({true, "pic.gif.rzv", c.typeIndex});
    encrypt();
    EXPECT_EQ(kernel.choicesOffered, std::vector<std::string>{say(texts::removeOriginal)});
    std::vector<std::string> messages{say(texts::encryptDone)};
    // The expected outcome is given in UTF-8; the kernel's messages are GBK, so it is converted
    // first.
    if (*c.outcome)
        messages.push_back(*rozorav::gbk::fromUtf8(c.outcome));
    EXPECT_EQ(kernel.messages, messages);
    EXPECT_EQ(kernel.file("pic.gif"), c.pictureStays ? "ABCDEFG" : "<none>");
    EXPECT_NE(kernel.file("pic.gif.rzv"), "<none>");
    EXPECT_EQ(caption1(), say(texts::encryptPathStep));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveOriginal,
    ::testing::Values(
        RemovalCase{"strongRemoved", texts::strongTypeIndex, true, false, false, "原图片已删除。"},
        RemovalCase{"legacyRemoved", texts::legacyTypeIndex, true, false, false, "原图片已删除。"},
        RemovalCase{"notTaken", texts::strongTypeIndex, false, false, true, ""},
        RemovalCase{"strongDamaged", texts::strongTypeIndex, true, true, true,
                    "原图片未删除：“pic.gif.rzv”读回后还原出的内容与“pic.gif”不一致，已保留原图片"},
        RemovalCase{
            "legacyDamaged", texts::legacyTypeIndex, true, true, true,
            "原图片未删除：“pic.gif.rzv”读回后还原出的内容与“pic.gif”不一致，已保留原图片"}),
    [](const auto &info) { return std::string(info.param.name); });

// What the path box shows is what the picture step acts on; a path typed
// there that cannot be read is told, and nothing else happens.
TEST_F(Commands, APathTypedInThePathBoxIsTheOneActedOn) {
    kernel.putFile("prot.bin", laidOut("YZ", kPassword, "X"));
    choose("pic.gif");
    decrypt();
    kernel.setText(u::edit1, KC_PROP_TEXT, "prot.bin");
    choose("restored");
    decrypt();
    EXPECT_EQ(kernel.file("restored"), "XYZ");
    EXPECT_EQ(rozorav::loadedPath(), "prot.bin");

    kernel.messages.clear();
    choose("pic.gif");
    encrypt();
    // An unreadable path typed into the box: reported with the path, no save dialog, and the
    // caption stays at the picture step.
    kernel.setText(u::edit1, KC_PROP_TEXT, "missing.gif");
    encrypt();
    ASSERT_EQ(kernel.messages.size(), 1u);
    EXPECT_EQ(kernel.messages[0].rfind(std::string(say(texts::cannotRead)) + "missing.gif", 0), 0u);
    EXPECT_EQ(kernel.dialogsShown.back().mode, 0) << "no save dialog";
    EXPECT_EQ(caption1(), say(texts::encryptPictureStep));
}

// The decrypt path step's open dialog lists the protected file types first.
TEST_F(Commands, TheDecryptPathOffersProtectedFilesFirst) {
    choose("pic.gif");
    decrypt();
    EXPECT_EQ(kernel.dialogsShown.back().fileTypes, say(texts::protectedTypes));
}

} // namespace
