// Texts with the bytes Linux (glibc iconv) gives for them, shared by the tests
// of every platform: the Windows conversions must give the same bytes, which
// stored files and remembered names hold.
#pragma once

#include <string>

namespace text_vectors {

struct Vector {
    const char *name;
    std::string utf8;
    std::string gbk;     // empty: GBK cannot hold the text
    std::string gb18030; // GB18030 holds every text
};

inline const Vector kVectors[] = {
    {"Ascii", "abc/d.txt", "abc/d.txt", "abc/d.txt"},
    {"ProtectLabel", "加密图片", "\xBC\xD3\xC3\xDC\xCD\xBC\xC6\xAC",
     "\xBC\xD3\xC3\xDC\xCD\xBC\xC6\xAC"},
    {"WrongPassword", "密码错误", "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3",
     "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"},
    // GBK writes the euro sign as the single byte 80, GB18030 as A2 E3.
    {"Euro", "€", "\x80", "\xA2\xE3"},
    {"FullWidthPunctuation", "，。！？（）：；“”",
     "\xA3\xAC\xA1\xA3\xA3\xA1\xA3\xBF\xA3\xA8\xA3\xA9\xA3\xBA\xA3\xBB\xA1\xB0\xA1\xB1",
     "\xA3\xAC\xA1\xA3\xA3\xA1\xA3\xBF\xA3\xA8\xA3\xA9\xA3\xBA\xA3\xBB\xA1\xB0\xA1\xB1"},
    // Beyond GBK: four-byte codes in and beyond the BMP.
    {"LatinAndMusic", "Björk ♫", "", "Bj\x81\x30\x8B\x32rk \x81\x37\xAC\x39"},
    {"Emoji", "😀", "", "\x94\x39\xFC\x36"},
    {"CjkExtensionA", "㐀", "", "\x81\x39\xEE\x39"},
    {"Won", "₩", "", "\x81\x36\xB2\x39"},
};

} // namespace text_vectors
