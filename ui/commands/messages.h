// Messages of the two commands, as GBK bytes (the comment shows each one).
#pragma once

namespace rozorav::messages {

inline constexpr char wrongPassword[] = "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xA1"; // 密码错误！
inline constexpr char decryptDone[] = "\xBD\xE2\xC3\xDC\xB3\xC9\xB9\xA6";           // 解密成功
inline constexpr char encryptDone[] = "\xBC\xD3\xC3\xDC\xCD\xEA\xB3\xC9\xA3\xA1"; // 加密完成！
inline constexpr char cannotRead[] =
    "\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA"; // 文件无法读取：
inline constexpr char cannotSave[] =
    "\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xA3\xBA"; // 文件无法保存：
inline constexpr char
    passwordUnencodable[] =
        "\xC3\xDC\xC2\xEB\xD6\xD0\xBA\xAC\xD3\xD0\xB1\xBE\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xCA\xB9"
        "\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xC7\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2\xEB"
        "\xA1\xA3"; // 密码中含有本程序无法使用的字符，请换一个密码。
inline constexpr char outOfMemory[] =
    "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xAC\xCE\xDE\xB7\xA8\xB4\xA6\xC0\xED\xD5\xE2\xC3\xB4\xB4"
    "\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xA1\xA3"; // 内存不足，无法处理这么大的文件。
inline constexpr char passwordHoldsMarker[] = "\xC3\xDC\xC2\xEB\xD6\xD0\xB2\xBB\xC4\xDC\xBA\xAC\xD3"
                                              "\xD0 "
                                              "@#$---@#$"
                                              "\xA3\xAC\xC7\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2"
                                              "\xEB\xA1\xA3"; // 密码中不能含有
                                                              // @#$---@#$，请换一个密码。
inline constexpr char cannotRestoreLater[] =
    "\xD3\xC3\xD5\xE2\xB8\xF6\xC3\xDC\xC2\xEB\xB1\xA3\xBB\xA4\xBA\xF3\xB5\xC4\xCE\xC4\xBC\xFE\xBD"
    "\xAB\xCE\xDE\xB7\xA8\xBB\xB9\xD4\xAD\xA3\xA8\xCD\xBC\xC6\xAC\xD6\xD0\xBA\xAC\xD3\xD0\xD3\xEB"
    "\xB7\xD6\xB8\xF4\xB1\xEA\xBC\xC7\xCF\xE0\xCD\xAC\xB5\xC4\xC4\xDA\xC8\xDD\xA3\xA9\xA3\xAC\xC7"
    "\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xDC\xC2\xEB\xA1\xA3"; // 用这个密码保护后的文件将无法还原（图片中含有与分隔标记相同的内容），请换一个密码。

inline constexpr char passwordNeeded[] =
    "\xC7\xEB\xCF\xC8\xCA\xE4\xC8\xEB\xC3\xDC\xC2\xEB\xA3\xA1"; // 请先输入密码！
inline constexpr char
    legacyWrongPassword[] = "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xBB\xF2\xD5\xDF\xD5\xE2\xB2"
                            "\xBB\xCA\xC7\xBC\xD3\xC3\xDC\xBA\xF3\xB5\xC4\xCD\xBC\xC6\xAC\xCE\xC4"
                            "\xBC\xFE\xA3\xA1"; // 密码错误，或者这不是加密后的图片文件！
inline constexpr char damagedFile[] = "\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC\xCE\xDE\xB7"
                                      "\xA8\xBD\xE2\xC3\xDC\xA1\xA3"; // 文件已损坏，无法解密。
inline constexpr char cannotProtect[] = "\xCE\xDE\xB7\xA8\xBC\xD3\xC3\xDC\xA3\xBA"; // 无法加密：

// The summary after several dropped files: 完成 N 个，跳过 N 个，失败 N 个。 with
// （已有同名文件，未覆盖） after the skipped count when some were skipped; then
// one line per failure, 名称：原因, and …… when more failed.
inline constexpr char summaryDone[] = "\xCD\xEA\xB3\xC9 ";                 // 完成
inline constexpr char summarySkipped[] = " \xB8\xF6\xA3\xAC\xCC\xF8\xB9\xFD "; // 个，跳过
inline constexpr char summaryPieces[] = " \xB8\xF6";                         // 个
inline constexpr char skippedNote[] = "\xA3\xA8\xD2\xD1\xD3\xD0\xCD\xAC\xC3\xFB\xCE\xC4\xBC\xFE\xA3\xAC"
                                      "\xCE\xB4\xB8\xB2\xB8\xC7\xA3\xA9"; // （已有同名文件，未覆盖）
inline constexpr char summaryFailed[] = "\xA3\xAC\xCA\xA7\xB0\xDC "; // ，失败
inline constexpr char summaryEnd[] = " \xB8\xF6\xA1\xA3";         // 个。
inline constexpr char nameAndReason[] = "\xA3\xBA";         // ：
inline constexpr char moreFailures[] = "\xA1\xAD\xA1\xAD"; // ……

// The file types the dialogs offer (Qt filter syntax, joined by ";;").
// 图片 (...);;所有文件 (*)
inline constexpr char pictureTypes[] = "\xCD\xBC\xC6\xAC (*.png *.jpg *.jpeg *.gif *.bmp *.webp "
                                       "*.tif *.tiff *.ico);;\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*)";
// 旧格式，与旧版程序通用 (*);;加密格式（推荐） (*.rzv): the legacy format stays first.
inline constexpr char protectTypes[] =
    "\xBE\xC9\xB8\xF1\xCA\xBD\xA3\xAC\xD3\xEB\xBE\xC9\xB0\xE6\xB3\xCC\xD0\xF2\xCD\xA8\xD3\xC3 "
    "(*);;\xBC\xD3\xC3\xDC\xB8\xF1\xCA\xBD\xA3\xA8\xCD\xC6\xBC\xF6\xA3\xA9 (*.rzv)";
inline constexpr int legacyTypeIndex = 0; // of protectTypes
inline constexpr int strongTypeIndex = 1;

} // namespace rozorav::messages
