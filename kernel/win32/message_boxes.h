// The message boxes the program opens, with seams through which tests answer
// them and see what would have been opened.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kcore {

// Shows `gbk` in a message box titled "Rozorav" with an OK button over
// `parent` (may be null); returns once it is closed.
void showMessage(HWND parent, std::string_view gbk);

// Shows `gbk` over `parent` with three choices: 打开图片 opens the file at
// `pathGb18030` with its default program, 打开所在文件夹 opens its folder, 关闭
// (the default and Escape) only closes. Opens the chosen one through the path
// opener. Returns once closed.
void offerToOpen(HWND parent, std::string_view gbk, std::string_view pathGb18030);

// Shows `gbk` over `parent` with a button reading `choiceGbk` and OK (the
// default, and Escape); true when the first was pressed.
bool offerChoice(HWND parent, std::string_view gbk, std::string_view choiceGbk);

// Asks `question` over `parent` with the buttons Yes and No, No the default
// and Escape. True for Yes.
bool askYesNo(HWND parent, const std::wstring &question);

// A box as an answerer sees it: its text and its buttons' meanings, in order.
struct MessageBoxQuestion {
    std::wstring text;
    std::vector<std::wstring> buttons;
};

// While set, replaces every box above: gets the question and returns the index
// of the button pressed (anything else: closed as by Escape). An empty
// function restores the real boxes.
using MessageBoxAnswerer = std::function<int(const MessageBoxQuestion &)>;
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);

// What opens a file or folder (an absolute path); the shell's default program
// unless replaced (tests record the path instead). An empty function restores
// the shell's.
using PathOpener = std::function<bool(const std::wstring &path)>;
void setPathOpener(PathOpener opener);

} // namespace kcore
