/*
 * Checks usableStoredName, which picks the file name for a restored picture. It returns the stored
 * name reduced to its last part after any slash or backslash. When that part is empty, "." or
 * "..", holds a control or zero byte, is not valid UTF-8 or exceeds 255 bytes, it returns the
 * input file's base name with a final ".rzv" removed instead, or "restored" when that too is
 * empty.
 */
#include "strong/stored_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rozorav::protect::strong::usableStoredName;

struct NameCase {
    const char *name;
    std::string stored;
    std::string inputPath;
    std::string expected;
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

class StoredNames : public testing::TestWithParam<NameCase> {};

// Each case gives the stored name, the input path, and the one name accepted.
TEST_P(StoredNames, NeverLeaveTheInputsFolder) {
    const NameCase &c = GetParam();
    EXPECT_EQ(usableStoredName(c.stored, c.inputPath), c.expected);
}

// Only the last ".rzv" is dropped, so photo.jpg.rzv falls back to photo.jpg, while an input of
// just ".rzv" or a folder path leaves nothing, hence "restored"; leading dots and spaces count as
// ordinary name characters.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredNames,
    testing::Values(NameCase{"PlainName", "photo.jpg", "/in/x.rzv", "photo.jpg"},
                    NameCase{"ChineseName", "图片.png", "/in/x.rzv", "图片.png"},
                    NameCase{"SpacesAndLeadingDotsAreNames", "..a b.", "/in/x.rzv", "..a b."},
                    NameCase{"FolderPartsAreDropped", "../../etc/passwd", "/in/x.rzv", "passwd"},
                    NameCase{"AbsolutePathKeepsItsBaseName", "/etc/cron.d/job", "/in/x.rzv", "job"},
                    NameCase{"BackslashFolders", "..\\..\\boot.ini", "/in/x.rzv", "boot.ini"},
                    NameCase{"TrailingSlashLeavesNothing", "pics/", "/in/x.rzv", "x"},
                    NameCase{"DotDot", "..", "/in/photo.jpg.rzv", "photo.jpg"},
                    NameCase{"Dot", ".", "/in/photo.rzv", "photo"},
                    NameCase{"Empty", "", "/in/photo.rzv", "photo"},
                    NameCase{"NewLine", "a\nb.jpg", "/in/photo.rzv", "photo"},
                    NameCase{"Delete", std::string("a\x7f") + "b", "/in/photo.rzv", "photo"},
                    NameCase{"ZeroByte", std::string("a\0b", 3), "/in/photo.rzv", "photo"},
                    NameCase{"InvalidUtf8", "\xff\xfe.jpg", "/in/photo.rzv", "photo"},
                    NameCase{"OverlongSlash", "\xc0\xaf", "/in/photo.rzv", "photo"},
                    NameCase{"Surrogate", "\xed\xa0\x80", "/in/photo.rzv", "photo"},
                    NameCase{"LongestUsable", std::string(255, 'n'), "/in/p.rzv",
                             std::string(255, 'n')},
                    NameCase{"TooLongForAFileSystem", std::string(256, 'n'), "/in/p.rzv", "p"},
                    NameCase{"InputWithoutSuffix", "", "/in/photo", "photo"},
                    NameCase{"InputInWindowsFolder", "", "C:\\in\\photo.rzv", "photo"},
                    NameCase{"InputOnlySuffix", "", "/in/.rzv", "restored"},
                    NameCase{"InputEmpty", "", "", "restored"},
                    NameCase{"InputIsAFolderPath", "", "/in/", "restored"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
