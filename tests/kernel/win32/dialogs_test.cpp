/*
 * Tests the Win32 file dialog helpers. fileTypesOf splits a filter text of `label (patterns)`
 * entries joined by `;;` into label and pattern pairs, and chooseFile runs the dialog and asks
 * before replacing a file or a link. The dialog's starting place is worked out by startOf, and
 * nameAfterTypeChange undoes the shell's renaming of the file when the type changes.
 * ChooseFileTest replaces the dialog and the message box with answerers that take queued answers
 * in order and record what each showing was given. A last test drives the real shell dialog from a
 * timer.
 */
#include "kernel/win32/message_boxes.h"
#include "kernel/win32/win_dialogs.h"
#include "tests/kernel/win32/private_settings.h"

#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using kcore::FileDialogState;
using kcore::FileType;

struct TypesCase {
    const char *name;
    const wchar_t *types;
    std::vector<FileType> expected;
};

class FileTypesTest : public ::testing::TestWithParam<TypesCase> {};

TEST_P(FileTypesTest, EachFilterOffersItsPatterns) {
    EXPECT_EQ(kcore::fileTypesOf(GetParam().types), GetParam().expected);
}

// Inside the parentheses, patterns separated by spaces are joined with `;`, empty parentheses give
// `*`, and text with no parentheses is its own pattern.
INSTANTIATE_TEST_SUITE_P(
    Filters, FileTypesTest,
    ::testing::Values(TypesCase{"None", L"", {}},
                      TypesCase{
                          "One", L"图片 (*.png *.jpg)", {{L"图片 (*.png *.jpg)", L"*.png;*.jpg"}}},
                      TypesCase{"Several",
                                L"加密图片 (*.gif);;所有文件 (*)",
                                {{L"加密图片 (*.gif)", L"*.gif"}, {L"所有文件 (*)", L"*"}}},
                      // Without a closing list the words themselves are the patterns.
                      TypesCase{"Unclosed", L"图片 (*.png", {{L"图片 (*.png", L"图片;(*.png"}}},
                      TypesCase{"BarePattern", L"*.gif", {{L"*.gif", L"*.gif"}}},
                      TypesCase{"EmptyList", L"无 ()", {{L"无 ()", L"*"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// GB18030 bytes of a path, as the program holds it.
std::string programPath(const std::wstring &path) {
    // Converts to the program's byte form of a path, so queued answers look exactly like what the
    // dialog returns.
    return rozorav::wide::pathFromWide(path).value();
}

// The dialog and message boxes answered by the test; what they were asked is
// kept for the checks.
class ChooseFileTest : public PrivateSettings {
  protected:
    void SetUp() override {
        PrivateSettings::SetUp();
        kcore::setFileDialogAnswerer([this](FileDialogState &state) {
            // Every showing is recorded, including the last one that cancels; with no answer left,
            // returning false acts as Cancel.
            shown.push_back(state);
            if (answers.empty())
                return false;
            const auto [path, index] = answers.front();
            answers.erase(answers.begin());
            // Only on an answer are the path and type index written back, so a cancelled showing
            // leaves the caller's state as it was.
            state.fileName = path;
            state.typeIndex = index;
            return true;
        });
        kcore::setMessageBoxAnswerer([this](const kcore::MessageBoxQuestion &q) {
            questions.push_back(q.text);
            // With no reply queued the box returns -1, the value the message box tests treat as
            // closing the box without a button.
            const int button = replies.empty() ? -1 : replies.front();
            if (!replies.empty())
                replies.erase(replies.begin());
            return button;
        });
    }
    void TearDown() override {
        kcore::setFileDialogAnswerer({});
        kcore::setMessageBoxAnswerer({});
        // The link is deleted before its target.
        if (!link.empty())
            DeleteFileW(link.c_str());
        if (!existing.empty())
            DeleteFileW(existing.c_str());
        PrivateSettings::TearDown();
    }
    // An existing file named `name` in the temporary folder.
    std::wstring makeExisting(const std::wstring &name) {
        wchar_t folder[MAX_PATH];
        // GetTempPathW ends the folder with a backslash, so the name can be appended directly.
        GetTempPathW(MAX_PATH, folder);
        existing = std::wstring(folder) + name;
        // CREATE_ALWAYS leaves an empty file, even if a file with that name is left over from an
        // earlier run.
        HANDLE f = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
        return existing;
    }

    // Two filter entries joined by `;;`, so the valid type indices are 0 and 1.
    const std::string types = "\xCD\xBC\xC6\xAC (*.gif);;\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*)";
    // Each entry answers one showing of the dialog, and an empty list cancels the next showing.
    std::vector<std::pair<std::string, int64_t>> answers; // path, type index
    std::vector<int> replies;                             // buttons pressed in message boxes
    std::vector<FileDialogState> shown;
    std::vector<std::wstring> questions;
    std::wstring existing, link;
};

TEST_F(ChooseFileTest, CancelChangesNothing) {
    // The fields are mode (0 in the open cases, 1 in the save cases), the current file name, the
    // type list, the type index and the proposed name; with nothing queued the dialog cancels.
    FileDialogState dialog{0, "C:\\a.gif", types, 1, ""};
    EXPECT_FALSE(kcore::chooseFile(nullptr, dialog));
    EXPECT_EQ(dialog.fileName, "C:\\a.gif");
    EXPECT_EQ(dialog.typeIndex, 1);
    // -1 means no index has been remembered for this type list.
    EXPECT_EQ(kcore::rememberedTypeIndex(types), -1) << "never chosen";
}

TEST_F(ChooseFileTest, OpenTakesTheChosenFileAndRemembersItsType) {
    FileDialogState dialog{0, "C:\\a.gif", types, 0, ""};
    answers = {{"C:\\b.gif", 1}};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    ASSERT_EQ(shown.size(), 1u);
    // The dialog was shown with the old name, and the new name and index were written back only
    // after it was accepted.
    EXPECT_EQ(shown[0].fileName, "C:\\a.gif");
    EXPECT_EQ(dialog.fileName, "C:\\b.gif");
    EXPECT_EQ(dialog.typeIndex, 1);
    EXPECT_EQ(kcore::rememberedTypeIndex(types), 1);
}

TEST_F(ChooseFileTest, OpeningAnExistingFileAsksNothing) {
    const std::wstring file = makeExisting(L"rozorav-open.gif");
    FileDialogState dialog{0, "", types, 0, ""};
    answers = {{programPath(file), 0}};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    EXPECT_TRUE(questions.empty());
}

TEST_F(ChooseFileTest, TypeIndexOutsideTheOfferedTypesBecomesTheFirst) {
    FileDialogState dialog{0, "", types, 1, ""};
    // Index 5 lies outside the two offered types, so it falls back to 0.
    answers = {{"C:\\b.gif", 5}};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    EXPECT_EQ(dialog.typeIndex, 0);
}

TEST_F(ChooseFileTest, NoOfferedTypesKeepsTheIndex) {
    FileDialogState dialog{0, "", "", 3, ""};
    // The answer's index 0 is ignored: with no type list, the caller's index 3 stays.
    answers = {{"C:\\b.gif", 0}};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    EXPECT_EQ(dialog.typeIndex, 3);
}

TEST_F(ChooseFileTest, SavingANewNameAsksNothing) {
    FileDialogState dialog{1, "C:\\a.gif", types, 0, "C:\\a-out.gif"};
    // Saving to a path that does not exist, even in a folder that does not exist, raises no
    // question; the caller's proposal reaches the dialog unchanged.
    answers = {{"C:\\rozorav-no-such-folder\\new.gif", 0}};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].proposedName, "C:\\a-out.gif");
}

TEST_F(ChooseFileTest, SavingOverAFileAsksAndNoReturnsToTheDialog) {
    const std::wstring file = makeExisting(L"图片-rozorav.gif");
    FileDialogState dialog{1, "C:\\a.gif", types, 0, ""};
    answers = {{programPath(file), 1}, {programPath(file), 1}};
    // The first reply, 1, reopens the dialog with the chosen path as its proposal and the chosen
    // type; the second reply, 0, accepts.
    replies = {1, 0}; // No, then Yes
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    const std::wstring question = L"图片-rozorav.gif 已存在。\n要替换它吗？";
    EXPECT_EQ(questions, (std::vector<std::wstring>{question, question}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].proposedName, programPath(file));
    EXPECT_EQ(shown[1].typeIndex, 1);
    EXPECT_EQ(dialog.fileName, programPath(file));
}

TEST_F(ChooseFileTest, SavingOverALinkNamesWhereItPoints) {
    const std::wstring target = makeExisting(L"rozorav-target.gif");
    // The link sits in the same temporary folder as its target, beside it.
    link = target.substr(0, target.rfind(L'\\') + 1) + L"rozorav-link.gif";
    // Wine makes links that its own calls then do not see as links.
    const bool made = CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                      GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES &&
                      (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    if (!made)
        GTEST_SKIP() << "no symbolic link can be made and seen here";
    FileDialogState dialog{1, "", types, 0, ""};
    answers = {{programPath(link), 0}};
    // 0 is the first button, which accepts the replacement.
    replies = {0};
    ASSERT_TRUE(kcore::chooseFile(nullptr, dialog));
    EXPECT_EQ(questions, std::vector<std::wstring>{L"rozorav-link.gif 是指向 " + target +
                                                   L" 的链接。\n要用新文件替换这个链接吗？（" +
                                                   target + L" 不会被改动）"});
}

TEST_F(ChooseFileTest, CancelAfterDecliningToReplaceChangesNothing) {
    const std::wstring file = makeExisting(L"rozorav-keep.gif");
    FileDialogState dialog{1, "C:\\a.gif", types, 0, ""};
    // One answer and a No: the dialog reopens with nothing queued and so cancels, which means
    // nothing is written back and nothing is remembered.
    answers = {{programPath(file), 1}};
    replies = {1};
    EXPECT_FALSE(kcore::chooseFile(nullptr, dialog));
    EXPECT_EQ(dialog.fileName, "C:\\a.gif");
    EXPECT_EQ(kcore::rememberedTypeIndex(types), -1) << "never chosen";
}

} // namespace

namespace {

// Where a dialog starts: beside the file chosen last unless a save proposes
// a path; only a save's proposal fills the name box.
struct StartCase {
    const char *name;
    int64_t mode;
    const char *fileName, *proposed;
    // The folder the dialog opens in and the text put into its name box.
    kcore::DialogStart start;
};

class DialogStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(DialogStartTest, BesideTheChosenFile) {
    const StartCase &c = GetParam();
    const FileDialogState state{c.mode, c.fileName, "", 0, c.proposed};
    EXPECT_EQ(kcore::startOf(state), c.start);
}

// A bare proposed name keeps the folder of the current file, and a file at a drive's root gives
// the root itself with its backslash.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogStartTest,
    ::testing::Values(
        StartCase{"OpenLeavesTheNameEmpty", 0, "C:\\pics\\back.gif", "", {L"C:\\pics", L""}},
        StartCase{"OpenIgnoresAProposal", 0, "C:\\pics\\a.rzv", "C:\\x\\b.gif", {L"C:\\pics", L""}},
        StartCase{"SaveOfAPath", 1, "C:\\pics\\a.rzv", "D:\\out\\a.gif", {L"D:\\out", L"a.gif"}},
        StartCase{
            "SaveOfABareName", 1, "C:\\pics\\a.rzv", "photo.png", {L"C:\\pics", L"photo.png"}},
        StartCase{"SaveOfNothing", 1, "C:\\pics\\a.rzv", "", {L"C:\\pics", L""}},
        StartCase{"AtADrivesRoot", 1, "C:\\a.rzv", "", {L"C:\\", L""}},
        StartCase{"NothingChosenYet", 0, "", "", {L"", L""}}),
    [](const auto &info) { return std::string(info.param.name); });

struct TypeChangeCase {
    const char *name;
    // The name that was proposed, what the dialog shows after the type change, and the name that
    // is expected to result.
    const wchar_t *kept, *now, *after;
};

class TypeChangeTest : public ::testing::TestWithParam<TypeChangeCase> {};

TEST_P(TypeChangeTest, OnlyTheShellsExtensionChangeIsUndone) {
    const TypeChangeCase &c = GetParam();
    EXPECT_EQ(kcore::nameAfterTypeChange(c.kept, c.now), c.after);
}

// The proposal comes back only when the new name is the kept name with its last extension dropped,
// replaced or doubled; a different stem counts as typed by the user and stays, and with no
// proposal the current name stays.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, TypeChangeTest,
    ::testing::Values(
        TypeChangeCase{"ExtensionDropped", L"photo.png.rzv", L"photo.png", L"photo.png.rzv"},
        TypeChangeCase{"ExtensionReplaced", L"photo.png.rzv", L"photo.png.png", L"photo.png.rzv"},
        TypeChangeCase{"ExtensionAdded", L"photo", L"photo.rzv", L"photo"},
        TypeChangeCase{"Unchanged", L"photo.png.rzv", L"photo.png.rzv", L"photo.png.rzv"},
        TypeChangeCase{"TypedByTheUser", L"photo.png.rzv", L"mine.gif", L"mine.gif"},
        TypeChangeCase{"NothingProposed", L"", L"a.rzv", L"a.rzv"}),
    [](const auto &info) { return std::string(info.param.name); });

// The shell's own dialog under Wine: another type chosen as a user would
// (the type box's selection, then its notification) leaves the proposed
// name whole, where the shell would have made it photo.png.png.
std::wstring seenName;
bool seenDialog = false;

// Names longer than the 16-character buffer are cut short by GetClassNameW and so match neither
// class.
BOOL CALLBACK collectEdits(HWND w, LPARAM out) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    auto &found = *reinterpret_cast<std::vector<HWND> *>(out);
    if (lstrcmpiW(cls, L"Edit") == 0 || lstrcmpiW(cls, L"ComboBox") == 0)
        found.push_back(w);
    return TRUE;
}

std::wstring textOf(HWND w) {
    wchar_t buffer[MAX_PATH] = {};
    GetWindowTextW(w, buffer, MAX_PATH);
    return buffer;
}

// Finds a visible window of this thread with this caption; returning FALSE stops the enumeration
// at the first match.
BOOL CALLBACK findDialog(HWND w, LPARAM out) {
    if (IsWindowVisible(w) && textOf(w) == L"Rozorav") {
        *reinterpret_cast<HWND *>(out) = w;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the dialog's modal loop on the same thread; until the dialog appears it returns
// without killing the timer, so it tries again every 20 ms.
void CALLBACK changeTypeThenCancel(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    KillTimer(nullptr, timer);
    seenDialog = true;
    std::vector<HWND> controls;
    EnumChildWindows(dialog, collectEdits, reinterpret_cast<LPARAM>(&controls));
    for (HWND c : controls) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        // The combo box with two entries is the type box for the two filters; CB_SETCURSEL sends
        // no notification, so CBN_SELCHANGE is sent to the parent just as a user's choice would
        // send it.
        if (lstrcmpiW(cls, L"ComboBox") == 0 && SendMessageW(c, CB_GETCOUNT, 0, 0) == 2) {
            SendMessageW(c, CB_SETCURSEL, 1, 0);
            SendMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(c));
        }
    }
    // The name box is the control whose text starts with the proposal's stem; if several match,
    // the last one wins.
    for (HWND c : controls)
        if (textOf(c).rfind(L"photo", 0) == 0)
            seenName = textOf(c);
    // Cancelling makes chooseFile return false, and the test expects that.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(PrivateSettings, TheShellDialogKeepsTheProposedNameAcrossTypes) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Two filter entries, so the type box has two entries and the timer can tell it apart from
    // other combo boxes.
    FileDialogState dialog{1, "", "\xBC\xD3\xC3\xDC (*.rzv);;\xCD\xBC\xC6\xAC (*.png)", 0,
                           programPath(std::wstring(temp) + L"photo.png.rzv")};
    seenName.clear();
    seenDialog = false;
    // A thread timer with no window fires only while this thread is pumping messages, which here
    // means inside the dialog.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, changeTypeThenCancel);
    EXPECT_FALSE(kcore::chooseFile(nullptr, dialog)) << "cancelled";
    KillTimer(nullptr, timer);
    ASSERT_TRUE(seenDialog);
    EXPECT_EQ(seenName, L"photo.png.rzv");
}

} // namespace
