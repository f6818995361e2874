// Which files the viewer goes through, and in which order.
#include "viewer/core/file_list.h"

#include "cli_test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using rozorav::viewer::filesGiven;
using rozorav::viewer::hasProtectedExtension;
using rozorav::viewer::protectedFilesBeside;

// The extension matches in any letter case. A name that is only ".rzv", has no dot, has a longer
// extension or ends in "_rzv" does not count.
TEST(ViewerFileList, KnowsTheExtensionInAnyCase) {
    const struct {
        const char *name;
        bool protectedName;
    } cases[] = {
        {"photo.rzv", true}, {"PHOTO.RZV", true},   {"a.Rzv", true},      {".rzv", false},
        {"rzv", false},      {"photo.rzvx", false}, {"photo.png", false}, {"photo_rzv", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasProtectedExtension(c.name), c.protectedName) << c.name;
}

// rozorav --view and the window start the viewer with "--" before the files.
TEST(ViewerFileList, AFirstDoubleDashOnlyMarksWhereTheFilesBegin) {
    using Args = std::vector<std::string>;
    // Only a leading "--" is removed. A second "--" right after it, or one later in the list, is
    // kept as a file name.
    const struct {
        Args arguments;
        Args files;
    } cases[] = {
        {{"--", "a.rzv"}, {"a.rzv"}},
        {{"a.rzv", "b.rzv"}, {"a.rzv", "b.rzv"}},
        {{"--", "--", "-x.rzv"}, {"--", "-x.rzv"}},
        {{"a.rzv", "--"}, {"a.rzv", "--"}},
        {{"--"}, {}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filesGiven(c.arguments), c.files) << testing::PrintToString(c.arguments);
}

class ViewerFolder : public testing::Test {
  public:
    // Each test gets a fresh folder, removed with everything in it when the fixture is destroyed.
    ViewerFolder() : dir_(cli_test::makeFreshFolder("rozorav-viewer-list-test")) {}
    ~ViewerFolder() override { fs::remove_all(dir_); }
    // Creates any parent folders, writes a one-byte file and returns its full path as a string.
    std::string make(const std::string &name) {
        fs::create_directories((dir_ / name).parent_path());
        cli_test::writeFile(dir_ / name, "x");
        return (dir_ / name).string();
    }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(ViewerFolder, ListsTheProtectedFilesOfTheFolderByName) {
    make("b.rzv");
    make("A.RZV");
    make("c.Rzv");
    make("notes.txt");
    make("inner/d.rzv"); // in a folder below: not listed
    fs::create_directory(dir_ / "folder.rzv");
    // Given one file, the list holds the protected-named regular files of its folder. The
    // subfolder's file and the folder named folder.rzv are left out, and `first` is the given
    // file's index.
    const auto list = protectedFilesBeside({path("b.rzv")});
    const std::vector<std::string> expected{path("A.RZV"), path("b.rzv"), path("c.Rzv")};
    EXPECT_EQ(list.paths, expected);
    EXPECT_EQ(list.first, 1u);
}

TEST_F(ViewerFolder, TakesTheGivenFilesWhateverTheirNameOnce) {
    make("b.rzv");
    make("z.rzv");
    make("photo.bin");
    make("other/a.rzv");
    make("other/skipped.rzv");
    // The expected list shows each file once, in the order of file names rather than full paths
    // (the "." spelling of z.rzv comes last). photo.bin is kept despite its extension,
    // other/skipped.rzv is not listed, and `first` (2) points at photo.bin, the first path given.
    const auto list = protectedFilesBeside(
        {path("photo.bin"), path("other/a.rzv"), path("b.rzv"), (dir_ / "." / "z.rzv").string()});
    // z.rzv, given and listed: as given, which sorts first.
    const std::vector<std::string> expected{path("other/a.rzv"), path("b.rzv"), path("photo.bin"),
                                            (dir_ / "." / "z.rzv").string()};
    EXPECT_EQ(list.paths, expected);
    EXPECT_EQ(list.first, 2u);
}

TEST_F(ViewerFolder, AFileWithoutFolderIsListedWithItsNeighbours) {
    make("a.rzv");
    make("b.rzv");
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    // A bare name gives bare names back, with no folder prefix, so the working directory must
    // still be dir_ during the call.
    const auto list = protectedFilesBeside({"b.rzv"});
    fs::current_path(before);
    const std::vector<std::string> expected{"a.rzv", "b.rzv"};
    EXPECT_EQ(list.paths, expected);
    EXPECT_EQ(list.first, 1u);
}

} // namespace
