// The program's texts: every one in Simplified Chinese (GBK bytes, shown in
// the comment) and in English. Texts are GBK wherever the program holds them;
// the English ones are plain ASCII, which GBK holds as it is.
#pragma once

#include "language.h"

namespace rozorav::texts {

struct Words {
    const char *chinese;
    const char *english;
};

// The two steps of each action label.
inline constexpr Words encryptPathStep{"\xBC\xD3\xC3\xDC\xC2\xB7\xBE\xB6", "Open picture"};    // 加密路径
inline constexpr Words encryptPictureStep{"\xBC\xD3\xC3\xDC\xCD\xBC\xC6\xAC", "Protect it"}; // 加密图片
inline constexpr Words decryptPathStep{"\xBD\xE2\xC3\xDC\xC2\xB7\xBE\xB6", "Open .rzv"};    // 解密路径
inline constexpr Words decryptPictureStep{"\xBD\xE2\xC3\xDC\xCD\xBC\xC6\xAC", "Restore it"}; // 解密图片

// The menu a right-click on the decrypt label opens, and what it may say.
inline constexpr Words viewItem{"\xB2\xE9\xBF\xB4", "View"}; // 查看
inline constexpr Words chooseAnotherItem{"\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE",
    "Choose another file"}; // 重新选择文件
inline constexpr Words noProtectedFile{"\xC2\xB7\xBE\xB6\xBF\xF2\xD6\xD0\xC3\xBB\xD3\xD0\xCA\xDC\xB1\xA3\xBB\xA4\xB5\xC4\xCE\xC4\xBC\xFE\xA1\xA3",
    "The path box names no protected file."}; // 路径框中没有受保护的文件。
inline constexpr Words cannotStartViewer{"\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xB2\xE9\xBF\xB4\xB3\xCC\xD0\xF2\xA3\xBA",
    "Cannot start the viewer: "}; // 无法启动查看程序：

// Not translated: the preset password is the legacy format's, the same bytes
// in every copy; the title is the name.
inline constexpr char presetPassword[] =
    "\xC7\xE0\xE1\xB0\xD6\xF1\xD3\xB0\xCB\xC9\xB7\xE7"; // 青岚竹影松风
inline constexpr char title[] = "Rozorav";

// Messages of the two commands and of the drop batch.
inline constexpr Words wrongPassword{"\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xA1",
    "Wrong password!"}; // 密码错误！
inline constexpr Words decryptDone{"\xBD\xE2\xC3\xDC\xB3\xC9\xB9\xA6",
    "The picture is restored."};           // 解密成功
inline constexpr Words encryptDone{"\xBC\xD3\xC3\xDC\xCD\xEA\xB3\xC9\xA3\xA1",
    "The picture is protected!"}; // 加密完成！
inline constexpr Words cannotRead{"\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA",
    "Cannot read the file: "}; // 文件无法读取：
inline constexpr Words cannotSave{"\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xA3\xBA",
    "Cannot save the file: "}; // 文件无法保存：
inline constexpr Words passwordUnencodable{"\xC3\xDC\xC2\xEB\xD6\xD0\xBA\xAC\xD3\xD0\xB1\xBE\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xCA\xB9" "\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xC7\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2\xEB" "\xA1\xA3",
    "The password holds a character this program cannot use; please choose another password."}; // 密码中含有本程序无法使用的字符，请换一个密码。
inline constexpr Words outOfMemory{"\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xAC\xCE\xDE\xB7\xA8\xB4\xA6\xC0\xED\xD5\xE2\xC3\xB4\xB4" "\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xA1\xA3",
    "Not enough memory to handle so large a file."}; // 内存不足，无法处理这么大的文件。
inline constexpr Words passwordHoldsMarker{"\xC3\xDC\xC2\xEB\xD6\xD0\xB2\xBB\xC4\xDC\xBA\xAC\xD3" "\xD0 " "@#$---@#$" "\xA3\xAC\xC7\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2" "\xEB\xA1\xA3",
    "The password must not contain @#$---@#$; please choose another password."}; // 密码中不能含有
                                                              // @#$---@#$，请换一个密码。
inline constexpr Words cannotRestoreLater{"\xD3\xC3\xD5\xE2\xB8\xF6\xC3\xDC\xC2\xEB\xB1\xA3\xBB\xA4\xBA\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xBD" "\xAB\xCE\xDE\xB7\xA8\xBB\xB9\xD4\xAD\xA3\xA8\xCD\xBC\xC6\xAC\xD6\xD0\xBA\xAC\xD3\xD0\xD3\xEB" "\xB7\xD6\xB8\xF4\xB1\xEA\xBC\xC7\xCF\xE0\xCD\xAC\xB5\xC4\xC4\xDA\xC8\xDD\xA3\xA9\xA3\xAC\xC7" "\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2\xEB\xA1\xA3",
    "A file protected with this password could never be restored (the picture holds the same bytes as the separator mark); please choose another password."}; // 用这个密码保护后的文件将无法还原（图片中含有与分隔标记相同的内容），请换一个密码。
inline constexpr Words passwordNeeded{"\xC7\xEB\xCF\xC8\xCA\xE4\xC8\xEB\xC3\xDC\xC2\xEB\xA3\xA1",
    "Please type a password first!"}; // 请先输入密码！
inline constexpr Words legacyWrongPassword{"\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xBB\xF2\xD5\xDF\xD5\xE2\xB2" "\xBB\xCA\xC7\xBC\xD3\xC3\xDC\xBA\xF3\xB5\xC4\xCD\xBC\xC6\xAC\xCE\xC4" "\xBC\xFE\xA3\xA1",
    "Wrong password, or this is not a protected picture file!"}; // 密码错误，或者这不是加密后的图片文件！
inline constexpr Words damagedFile{"\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7" "\xA8\xBD\xE2\xC3\xDC\xA1\xA3",
    "The file is damaged and cannot be restored."}; // 文件已损坏，无法解密。
inline constexpr Words cannotProtect{"\xCE\xDE\xB7\xA8\xBC\xD3\xC3\xDC\xA3\xBA",
    "Cannot protect: "}; // 无法加密：
// The summary after several dropped files: 完成 N 个，跳过 N 个，失败 N 个。 with
// （已有同名文件，未覆盖） after the skipped count when some were skipped; then
// one line per failure, 名称：原因, and …… when more failed.
inline constexpr Words summaryDone{"\xCD\xEA\xB3\xC9 ",
    ""};                 // 完成
inline constexpr Words summarySkipped{" \xB8\xF6\xA3\xAC\xCC\xF8\xB9\xFD ",
    " done, "}; // 个，跳过
inline constexpr Words summaryPieces{" \xB8\xF6",
    " skipped"};                         // 个
inline constexpr Words skippedNote{"\xA3\xA8\xD2\xD1\xD3\xD0\xCD\xAC\xC3\xFB\xCE\xC4\xBC\xFE\xA3\xAC" "\xCE\xB4\xB8\xB2\xB8\xC7\xA3\xA9",
    " (a file of the same name exists; not replaced)"}; // （已有同名文件，未覆盖）
inline constexpr Words summaryFailed{"\xA3\xAC\xCA\xA7\xB0\xDC ",
    ", "}; // ，失败
inline constexpr Words summaryEnd{" \xB8\xF6\xA1\xA3",
    " failed."};         // 个。
inline constexpr Words nameAndReason{"\xA3\xBA",
    ": "};         // ：
inline constexpr Words moreFailures{"\xA1\xAD\xA1\xAD",
    "..."}; // ……
inline constexpr Words notRegularFile{"\xD5\xE2\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE",
    "this is not a regular file"}; // 这不是一个普通文件
inline constexpr Words sameFileAsInput{"\xB2\xBB\xC4\xDC\xB1\xA3\xB4\xE6\xB5\xBD\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xB5\xC4\xCE\xC4\xBC\xFE\xB1\xBE\xC9\xED\xA3\xAC\xC7\xEB\xC1\xED\xD1\xA1\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xC3\xFB\xA1\xA3",
    "Cannot save onto the file being worked on; please choose another file name."}; // 不能保存到正在处理的文件本身，请另选一个文件名。
inline constexpr Words presetNotForStrong{"\xC4\xDA\xD6\xC3\xB5\xC4\xD4\xA4\xC9\xE8\xC3\xDC\xC2\xEB\xC8\xCB\xC8\xCB\xB6\xBC\xD6\xAA\xB5\xC0\xA3\xAC\xB2\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xBC\xD3\xC3\xDC\xB8\xF1\xCA\xBD\xA3\xBA\xC7\xEB\xCA\xE4\xC8\xEB\xC4\xFA\xD7\xD4\xBC\xBA\xB5\xC4\xC3\xDC\xC2\xEB\xA1\xA3",
    "Everyone knows the built-in preset password: it cannot seal the encrypted format. Please type your own password."}; // 内置的预设密码人人都知道，不能用于加密格式：请输入您自己的密码。
// The choice beside the message after a protect, and what it ends with:
// 删除原图片; 原图片已删除。; 原图片未删除：原因. After several files:
// 已删除原图片 N 个，保留 N 个。 then the first kept one's 名称：原因.
inline constexpr Words removeOriginal{"\xC9\xBE\xB3\xFD\xD4\xAD\xCD\xBC\xC6\xAC",
    "Remove the original"}; // 删除原图片
inline constexpr Words removeOriginals{"\xC9\xBE\xB3\xFD\xD4\xAD\xCD\xBC\xC6\xAC",
    "Remove the originals"}; // 删除原图片
inline constexpr Words originalRemoved{"\xD4\xAD\xCD\xBC\xC6\xAC\xD2\xD1\xC9\xBE\xB3\xFD\xA1\xA3",
    "The original was removed."}; // 原图片已删除。
inline constexpr Words originalKept{"\xD4\xAD\xCD\xBC\xC6\xAC\xCE\xB4\xC9\xBE\xB3\xFD\xA3\xBA",
    "The original was kept: "}; // 原图片未删除：
inline constexpr Words removedCount{"\xD2\xD1\xC9\xBE\xB3\xFD\xD4\xAD\xCD\xBC\xC6\xAC ",
    "Originals removed: "}; // 已删除原图片
inline constexpr Words keptCount{" \xB8\xF6\xA3\xAC\xB1\xA3\xC1\xF4 ",
    ", kept: "}; // 个，保留
inline constexpr Words keptEnd{" \xB8\xF6\xA1\xA3",
    "."}; // 个。
// The file types the dialogs offer (Qt filter syntax, joined by ";;").
// 图片 (...);;所有文件 (*)
inline constexpr Words pictureTypes{
    "\xCD\xBC\xC6\xAC (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.ico);;"
    "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*)",
    "Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.ico);;All files (*)"};
// 加密格式（推荐） (*.rzv);;旧格式（不加密：密码以明文存于文件中，仅供旧版程序读取） (*):
// the strong format first; the legacy entry says plainly what it is.
inline constexpr Words protectTypes{
    "\xBC\xD3\xC3\xDC\xB8\xF1\xCA\xBD\xA3\xA8\xCD\xC6\xBC\xF6\xA3\xA9 (*.rzv);;"
    "\xBE\xC9\xB8\xF1\xCA\xBD\xA3\xA8\xB2\xBB\xBC\xD3\xC3\xDC\xA3\xBA\xC3\xDC\xC2\xEB\xD2\xD4\xC3"
    "\xF7\xCE\xC4\xB4\xE6\xD3\xDA\xCE\xC4\xBC\xFE\xD6\xD0\xA3\xAC\xBD\xF6\xB9\xA9\xBE\xC9\xB0\xE6"
    "\xB3\xCC\xD0\xF2\xB6\xC1\xC8\xA1\xA3\xA9 (*)",
    "Encrypted format (recommended) (*.rzv);;Old format (not encrypted: the password is kept "
    "in the file in plain text; only for the old program) (*)"};
inline constexpr int strongTypeIndex = 0; // of protectTypes
inline constexpr int legacyTypeIndex = 1;
// 受保护的文件 (*.rzv);;所有文件 (*): what the decrypt path's Open dialog offers.
inline constexpr Words protectedTypes{
    "\xCA\xDC\xB1\xA3\xBB\xA4\xB5\xC4\xCE\xC4\xBC\xFE (*.rzv);;\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*)",
    "Protected files (*.rzv);;All files (*)"};

} // namespace rozorav::texts

namespace rozorav {

// The language the window speaks: from the environment until told otherwise
// (for tests; the kernel library, when in the same process, follows).
Language windowLanguageInUse();
void useWindowLanguage(Language language);

// A text in the window's language.
const char *say(const texts::Words &words);

} // namespace rozorav
