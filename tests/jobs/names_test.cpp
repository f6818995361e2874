// The name rules and path parts, for paths of both systems, whatever system
// the test runs on.
#include "names.h"

#include <gtest/gtest.h>

namespace {

using namespace rozorav::jobs;

// One split: the path, its style, the expected folder (keeping its trailing separator) and the
// expected base name.
struct PartsCase {
    const char *path;
    PathStyle style;
    const char *folder;
    const char *base;
};

class PathPartsTest : public testing::TestWithParam<PartsCase> {};

// For every case, folder + base gives back the whole path. A POSIX path splits only at "/"; a
// Windows path splits at "\", "/" or a drive's ":".
TEST_P(PathPartsTest, SplitAtTheLastSeparatorOfTheStyle) {
    const PartsCase &c = GetParam();
    EXPECT_EQ(folderOf(c.path, c.style), c.folder);
    EXPECT_EQ(baseName(c.path, c.style), c.base);
}

// "/a/b\c.png" in POSIX style keeps the backslash inside the name; "C:photo.png" has the folder
// "C:"; a path ending in a separator has an empty base.
INSTANTIATE_TEST_SUITE_P(
    BothSystems, PathPartsTest,
    testing::Values(PartsCase{"/home/u/photo.png", PathStyle::posix, "/home/u/", "photo.png"},
                    PartsCase{"photo.png", PathStyle::posix, "", "photo.png"},
                    PartsCase{"/a/b\\c.png", PathStyle::posix, "/a/", "b\\c.png"},
                    PartsCase{"/a/", PathStyle::posix, "/a/", ""},
                    PartsCase{"C:\\Users\\u\\photo.png", PathStyle::windows, "C:\\Users\\u\\",
                              "photo.png"},
                    PartsCase{"C:photo.png", PathStyle::windows, "C:", "photo.png"},
                    PartsCase{"D:/mixed\\dir/photo.png", PathStyle::windows, "D:/mixed\\dir/",
                              "photo.png"},
                    PartsCase{"\\\\server\\share\\p.jpg", PathStyle::windows,
                              "\\\\server\\share\\", "p.jpg"},
                    PartsCase{"\xE5\x9B\xBE\\\xE7\x89\x87.png", PathStyle::windows,
                              "\xE5\x9B\xBE\\", "\xE7\x89\x87.png"}));

// ".rzv" is appended even to a name that already ends in it, so the protected path never equals
// the input.
TEST(NamesTest, ProtectedPathIsNeverThePicturesOwn) {
    EXPECT_EQ(protectedPath("/a/photo.png"), "/a/photo.png.rzv");
    EXPECT_EQ(protectedPath("photo.png.rzv"), "photo.png.rzv.rzv");
}

struct LegacyCase {
    const char *path;
    PathStyle style;
    const char *restored;
};

class LegacyRestoredTest : public testing::TestWithParam<LegacyCase> {};

// A trailing ".rzv" is dropped only if something is left before it in the base name; otherwise
// ".restored" is appended. "/a/.rzv" leaves nothing, so it gives "/a/.rzv.restored".
TEST_P(LegacyRestoredTest, DropsTheSuffixOrAddsOne) {
    EXPECT_EQ(legacyRestoredPath(GetParam().path, GetParam().style), GetParam().restored);
}

INSTANTIATE_TEST_SUITE_P(
    BothSystems, LegacyRestoredTest,
    testing::Values(LegacyCase{"/a/photo.png.rzv", PathStyle::posix, "/a/photo.png"},
                    LegacyCase{"/a/photo", PathStyle::posix, "/a/photo.restored"},
                    LegacyCase{"/a/.rzv", PathStyle::posix, "/a/.rzv.restored"},
                    LegacyCase{"C:\\a\\.rzv", PathStyle::windows, "C:\\a\\.rzv.restored"},
                    LegacyCase{"C:\\a\\p.rzv", PathStyle::windows, "C:\\a\\p"},
                    // On Linux a backslash is part of the name, not a folder.
                    LegacyCase{"/a/x\\.rzv", PathStyle::posix, "/a/x\\"}));

// Only the base name is stored, whichever separator the style uses.
TEST(NamesTest, StoredNameHoldsNoFolder) {
    EXPECT_EQ(storedNameFor("C:\\Users\\u\\photo.png", PathStyle::windows), "photo.png");
    EXPECT_EQ(storedNameFor("/home/u/photo.png", PathStyle::posix), "photo.png");
}

struct StoredCase {
    const char *stored;
    PathStyle style;
    const char *restored; // beside "/in/box.jpg.rzv" or "C:\in\box.jpg.rzv"
};

class SafeStoredNameTest : public testing::TestWithParam<StoredCase> {};

// Each case is restored beside box.jpg.rzv in the case's own style, so the expected path is that
// folder plus `restored`.
TEST_P(SafeStoredNameTest, IsSafeOnTheSystemItLandsOn) {
    const StoredCase &c = GetParam();
    const std::string input =
        c.style == PathStyle::windows ? "C:\\in\\box.jpg.rzv" : "/in/box.jpg.rzv";
    const std::string folder = c.style == PathStyle::windows ? "C:\\in\\" : "/in/";
    EXPECT_EQ(strongRestoredPath(input, c.stored, c.style), folder + c.restored);
}

// The fallback "box.jpg" is the input's name with ".rzv" dropped. It is used whenever the stored
// name is empty, "..", a device name, holds a character the style refuses, ends in a dot or space,
// or contains a direction-changing mark.
INSTANTIATE_TEST_SUITE_P(
    BothSystems, SafeStoredNameTest,
    testing::Values(
        StoredCase{"photo.png", PathStyle::posix, "photo.png"},
        StoredCase{"photo.png", PathStyle::windows, "photo.png"},
        // A whole path, as older Windows builds stored it: only its name.
        StoredCase{"C:\\Users\\u\\photo.png", PathStyle::windows, "photo.png"},
        StoredCase{"../../etc/passwd", PathStyle::posix, "passwd"},
        StoredCase{"..", PathStyle::posix, "box.jpg"},
        StoredCase{"", PathStyle::posix, "box.jpg"},
        // Device names and what Windows cannot hold.
        StoredCase{"CON", PathStyle::windows, "box.jpg"},
        StoredCase{"con.txt", PathStyle::windows, "box.jpg"},
        StoredCase{"LPT1 .png", PathStyle::windows, "box.jpg"},
        StoredCase{"COM10.png", PathStyle::windows, "COM10.png"},
        StoredCase{"CON", PathStyle::posix, "CON"},
        StoredCase{"a:b.png", PathStyle::windows, "box.jpg"},
        StoredCase{"a?b.png", PathStyle::windows, "box.jpg"},
        StoredCase{"a?b.png", PathStyle::posix, "a?b.png"},
        StoredCase{"photo.png.", PathStyle::windows, "box.jpg"},
        StoredCase{"photo.png ", PathStyle::windows, "box.jpg"},
        // Text that shows in another order than it is: "photo<RLO>gnp.exe".
        StoredCase{"photo\xE2\x80\xAEgnp.exe", PathStyle::posix, "box.jpg"},
        StoredCase{"photo\xE2\x81\xA6x.png", PathStyle::windows, "box.jpg"},
        StoredCase{"\xE7\x85\xA7\xE7\x89\x87.png", PathStyle::windows,
                   "\xE7\x85\xA7\xE7\x89\x87.png"}));

// If both the stored name and the input's own name are unusable, the name falls back to
// "restored".
TEST(NamesTest, UnusableInputNameFallsBackToRestored) {
    EXPECT_EQ(safeRestoredName("NUL", "C:\\in\\AUX.rzv", PathStyle::windows), "restored");
}

} // namespace
