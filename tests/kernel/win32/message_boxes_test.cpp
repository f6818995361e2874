/*
 * Tests the message box helpers through an injected answerer that records each box's text and
 * button labels and returns the reply the test has set, where a reply is a button index and -1
 * means the box was closed. A second injected opener records each path it is asked to open and
 * reports whether the system could open it. The closing suite shows the real box and presses a
 * button from a timer, checking that the labels and the results match what the injected tests
 * expect.
 */
#include "kernel/win32/message_boxes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The boxes answered by the test; what they showed and what was opened kept.
class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kcore::setMessageBoxAnswerer([this](const kcore::MessageBoxQuestion &q) {
            asked.push_back(q);
            // Every box in a test gets the same reply until the test changes it.
            return reply;
        });
        kcore::setPathOpener([this](const std::wstring &path) {
            opened.push_back(path);
            return opens;
        });
    }
    void TearDown() override {
        kcore::setMessageBoxAnswerer({});
        kcore::setPathOpener({});
    }
    int reply = -1;
    bool opens = true; // whether the system has a program for what is opened
    std::vector<kcore::MessageBoxQuestion> asked;
    std::vector<std::wstring> opened;
};

TEST_F(MessageBoxTest, MessageShowsTheTextWithOneButton) {
    kcore::showMessage(nullptr, "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"); // 密码错误
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, L"密码错误");
    EXPECT_EQ(asked[0].buttons, std::vector<std::wstring>{L"确定"});
}

TEST_F(MessageBoxTest, YesNoQuestionIsYesOnlyForTheFirstButton) {
    reply = 0;
    EXPECT_TRUE(kcore::askYesNo(nullptr, L"a.gif 已存在。"));
    reply = 1;
    EXPECT_FALSE(kcore::askYesNo(nullptr, L"a.gif 已存在。"));
    reply = -1;
    // Closing the box counts as No.
    EXPECT_FALSE(kcore::askYesNo(nullptr, L"a.gif 已存在。"));
    EXPECT_EQ(asked.back().buttons, (std::vector<std::wstring>{L"是", L"否"}));
}

struct OfferCase {
    const char *name;
    const char *path; // GB18030
    int reply;
    std::vector<std::wstring> opened;
};

class OfferToOpenTest : public MessageBoxTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferToOpenTest, OpensWhatWasChosen) {
    const OfferCase &c = GetParam();
    reply = c.reply;
    // Reply 0 opens the picture, 1 opens its folder, and 2 or -1 open nothing, as the cases below
    // show.
    kcore::offerToOpen(nullptr, "\xB1\xA3\xB4\xE6\xB3\xC9\xB9\xA6", c.path); // 保存成功
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, L"保存成功");
    EXPECT_EQ(asked[0].buttons,
              (std::vector<std::wstring>{L"打开图片", L"打开所在文件夹", L"关闭"}));
    EXPECT_EQ(opened, c.opened);
}

// With no program for the picture's type, a message says so.
TEST_F(MessageBoxTest, APictureTheSystemCannotOpenIsTold) {
    reply = 0;
    // The opener reports failure, so after the offer a second box explains why the picture could
    // not be opened.
    opens = false;
    kcore::offerToOpen(nullptr, "\xB1\xA3\xB4\xE6\xB3\xC9\xB9\xA6", "C:\\pics\\a.gif"); // 保存成功
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, L"无法打开 C:\\pics\\a.gif：系统没有能打开它的程序。");
    EXPECT_EQ(asked[1].buttons, std::vector<std::wstring>{L"确定"});
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OfferToOpenTest,
    ::testing::Values(OfferCase{"File", "C:\\pics\\\xCD\xBC.gif", 0, {L"C:\\pics\\图.gif"}},
                      OfferCase{"Folder", "C:\\pics\\\xCD\xBC.gif", 1, {L"C:\\pics"}},
                      OfferCase{"FolderAtADrivesRoot", "C:\\a.gif", 1, {L"C:\\"}},
                      OfferCase{"Close", "C:\\pics\\a.gif", 2, {}},
                      OfferCase{"Escape", "C:\\pics\\a.gif", -1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The box that offers a choice: the choice's button first, OK second; only
// the choice is taken as taken, Escape included among the others.
TEST_F(MessageBoxTest, OfferedChoiceIsTakenOnlyByItsButton) {
    const char *done = "\xBC\xD3\xC3\xDC\xCD\xEA\xB3\xC9\xA3\xA1";   // 加密完成！
    const char *choice = "\xC9\xBE\xB3\xFD\xD4\xAD\xCD\xBC\xC6\xAC"; // 删除原图片
    // Pairs of a reply and the expected result: only the first button counts as taking the choice.
    const std::pair<int, bool> answers[] = {{0, true}, {1, false}, {-1, false}};
    for (const auto &[answer, taken] : answers) {
        reply = answer;
        EXPECT_EQ(kcore::offerChoice(nullptr, done, choice), taken) << answer;
    }
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, L"加密完成！");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::wstring>{L"删除原图片", L"确定"}));
}

// The real box, pressed from a timer: its buttons and what each returns.
std::wstring pressing;
std::vector<std::wstring> buttonsSeen;

std::wstring textOf(HWND w) {
    wchar_t buffer[256] = {};
    GetWindowTextW(w, buffer, 256);
    return buffer;
}

BOOL CALLBACK findBox(HWND w, LPARAM out) {
    if (IsWindowVisible(w) && textOf(w) == L"Rozorav") {
        *reinterpret_cast<HWND *>(out) = w;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectButtons(HWND w, LPARAM out) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (lstrcmpiW(cls, L"Button") == 0)
        reinterpret_cast<std::vector<HWND> *>(out)->push_back(w);
    return TRUE;
}

// Retries every 20 ms until the box appears, then records every button's label before pressing, so
// the labels are checked even when the box is closed.
void CALLBACK pressInBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, timer);
    std::vector<HWND> buttons;
    EnumChildWindows(box, collectButtons, reinterpret_cast<LPARAM>(&buttons));
    for (HWND b : buttons)
        buttonsSeen.push_back(textOf(b));
    for (HWND b : buttons)
        if (textOf(b) == pressing) {
            // Sends the same WM_COMMAND that a click on the button sends to the box.
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED),
                         reinterpret_cast<LPARAM>(b));
            return;
        }
    SendMessageW(box, WM_CLOSE, 0, 0); // as the caption's close button, or Escape
}

struct PressCase {
    const char *name;
    const wchar_t *press; // a button's text; anything else closes the box
    bool taken;
};

// Lets gtest print the case's name in failure output instead of its raw bytes.
void PrintTo(const PressCase &c, std::ostream *os) {
    *os << c.name;
}

class RealChoiceBox : public ::testing::TestWithParam<PressCase> {};

TEST_P(RealChoiceBox, ReturnsWhatWasPressed) {
    pressing = GetParam().press;
    buttonsSeen.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, pressInBox);
    EXPECT_EQ(kcore::offerChoice(nullptr, "\xBC\xD3\xC3\xDC\xCD\xEA\xB3\xC9\xA3\xA1",
                                 "\xC9\xBE\xB3\xFD\xD4\xAD\xCD\xBC\xC6\xAC"),
              GetParam().taken);
    KillTimer(nullptr, timer);
    // The real box shows the choice first and OK second, the same order the injected tests expect.
    EXPECT_EQ(buttonsSeen, (std::vector<std::wstring>{L"删除原图片", L"确定"}));
}

INSTANTIATE_TEST_SUITE_P(Presses, RealChoiceBox,
                         ::testing::Values(PressCase{"Choice", L"删除原图片", true},
                                           PressCase{"Ok", L"确定", false},
                                           PressCase{"Closed", L"", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
