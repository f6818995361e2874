/*
 * Maps each KernelText to the text the user sees with a linear search of a fixed table. Each row
 * pairs a key with Chinese GBK bytes and an English text. The window's language, read again on
 * every call, picks the column. Lookups return views into string literals, so they stay valid for
 * the whole run. A key with no row gives an empty view.
 */
#include "kernel/core/kernel_texts.h"

#include "language.h"

#include <algorithm>
#include <iterator>

namespace kcore {
namespace {

// One table row. The lookup stops at the first row with a matching key, so a later row with the
// same key would never be read. The rows need not follow the enum's order.
struct Row {
    KernelText text;
    // Texts with %1 or %2 keep those marks in both columns, so fillIn can replace them after the
    // window converts the text.
    const char *chinese; // GBK
    const char *english; // ASCII, which GBK holds as it is
};

// clang-format off
constexpr Row kRows[] = {
    // 内存不足
    {KernelText::OutOfMemory, "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3",
     "not enough memory"},
    // 文本中有无法用 GBK 表示的字符
    {KernelText::TextNotInGbk, "\xCE\xC4\xB1\xBE\xD6\xD0\xD3\xD0\xCE\xDE\xB7\xA8\xD3\xC3 GBK \xB1\xED\xCA\xBE\xB5\xC4\xD7\xD6\xB7\xFB",
     "the text holds characters that GBK cannot represent"},
    // 文件不存在
    {KernelText::FileMissing, "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA",
     "the file does not exist"},
    // 没有权限
    {KernelText::NoPermission, "\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE",
     "permission denied"},
    // 这是一个文件夹
    {KernelText::IsAFolder, "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0",
     "this is a folder"},
    // 文件太大，内存放不下
    {KernelText::TooLargeForMemory, "\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3\xA3\xAC\xC4\xDA\xB4\xE6\xB7\xC5\xB2\xBB\xCF\xC2",
     "the file is too large to fit in memory"},
    // 磁盘空间不足
    {KernelText::DiskFull, "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3",
     "the disk is full"},
    // 磁盘只读
    {KernelText::ReadOnlyDisk, "\xB4\xC5\xC5\xCC\xD6\xBB\xB6\xC1",
     "the disk is read-only"},
    // 文件超过了允许的大小
    {KernelText::FileTooLarge, "\xCE\xC4\xBC\xFE\xB3\xAC\xB9\xFD\xC1\xCB\xD4\xCA\xD0\xED\xB5\xC4\xB4\xF3\xD0\xA1",
     "the file is larger than allowed"},
    // 这不是一个普通文件
    {KernelText::NotARegularFile, "\xD5\xE2\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE",
     "this is not a regular file"},
    // 这不是一个普通文件，不能替换它
    {KernelText::CannotReplaceSpecialFile, "\xD5\xE2\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE\xA3\xAC\xB2\xBB\xC4\xDC\xCC\xE6\xBB\xBB\xCB\xFC",
     "this is not a regular file and cannot be replaced"},
    // 文件已写入，但未能同步到磁盘：
    {KernelText::WrittenButNotSynced, "\xCE\xC4\xBC\xFE\xD2\xD1\xD0\xB4\xC8\xEB\xA3\xAC\xB5\xAB\xCE\xB4\xC4\xDC\xCD\xAC\xB2\xBD\xB5\xBD\xB4\xC5\xC5\xCC\xA3\xBA",
     "the file was written but could not be flushed to the disk: "},
    // %1 已存在。\n要替换它吗？
    {KernelText::ReplaceFileQuestion, "%1 \xD2\xD1\xB4\xE6\xD4\xDA\xA1\xA3\n\xD2\xAA\xCC\xE6\xBB\xBB\xCB\xFC\xC2\xF0\xA3\xBF",
     "%1 already exists.\nDo you want to replace it?"},
    // %1 是指向 %2 的链接。\n要用新文件替换这个链接吗？（%2 不会被改动）
    {KernelText::ReplaceLinkQuestion, "%1 \xCA\xC7\xD6\xB8\xCF\xF2 %2 \xB5\xC4\xC1\xB4\xBD\xD3\xA1\xA3\n\xD2\xAA\xD3\xC3\xD0\xC2\xCE\xC4\xBC\xFE\xCC\xE6\xBB\xBB\xD5\xE2\xB8\xF6\xC1\xB4\xBD\xD3\xC2\xF0\xA3\xBF\xA3\xA8%2 \xB2\xBB\xBB\xE1\xB1\xBB\xB8\xC4\xB6\xAF\xA3\xA9",
     "%1 is a link to %2.\nReplace the link with a new file? (%2 is not changed)"},
    // 无法打开 %1：系统没有能打开它的程序。
    {KernelText::CannotOpen, "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA %1\xA3\xBA\xCF\xB5\xCD\xB3\xC3\xBB\xD3\xD0\xC4\xDC\xB4\xF2\xBF\xAA\xCB\xFC\xB5\xC4\xB3\xCC\xD0\xF2\xA1\xA3",
     "Cannot open %1: the system has no program to open it."},
    // 打开图片
    {KernelText::OpenPicture, "\xB4\xF2\xBF\xAA\xCD\xBC\xC6\xAC",
     "Open picture"},
    // 打开所在文件夹
    {KernelText::OpenFolder, "\xB4\xF2\xBF\xAA\xCB\xF9\xD4\xDA\xCE\xC4\xBC\xFE\xBC\xD0",
     "Open folder"},
    // 关闭
    {KernelText::Close, "\xB9\xD8\xB1\xD5",
     "Close"},
    // 确定
    {KernelText::Ok, "\xC8\xB7\xB6\xA8",
     "OK"},
    // 是
    {KernelText::Yes, "\xCA\xC7",
     "Yes"},
    // 否
    {KernelText::No, "\xB7\xF1",
     "No"},
    // 显示密码
    {KernelText::ShowPassword, "\xCF\xD4\xCA\xBE\xC3\xDC\xC2\xEB",
     "Show the password"},
};
// clang-format on

} // namespace

// Walks kRows in order until a row's key matches. The cost grows with the table, but there are few
// rows.
std::string_view kernelText(KernelText text) {
    const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                  [text](const Row &r) { return r.text == text; });
    // Every key listed in KernelText has a row, so an empty view comes back only for a value
    // outside that list.
    if (row == std::end(kRows))
        return {};
    // Any language other than Chinese gets the English column, which is ASCII and so valid GBK as
    // it stands. A change of the window's language shows from the next lookup on.
    return rozorav::windowLanguage() == rozorav::Language::chinese ? row->chinese : row->english;
}

} // namespace kcore
