/*
 * Exercises AtomicFile, whose content appears under the target's name only on commit, each test in
 * a fresh Folder. A table of targets checks which kinds already standing at the name (file, link,
 * dangling link, FIFO, socket, folder) checkTarget and the open, write, commit sequence accept,
 * with and without replace, and that a link is itself replaced and never written through. Every
 * test follows the order open, then write, then commit. Dropping the file without commit must
 * leave the old state, and names() catches any temporary left behind. Further tests cover a write
 * failing under a size limit, targets that change kind before commit, a non-ASCII name,
 * symlinkTarget and the permission bits of the result.
 */
#include "file_output.h"

#include "folder_fixture.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

namespace rozorav::files::testing {
namespace {

// Views the string's bytes without copying, so the span is valid only while text lives; a
// temporary such as bytesOf("new") lasts until the end of the call it is passed to.
std::span<const uint8_t> bytesOf(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// What stands at "out" before the write; "elsewhere" always holds "outside".
enum class Before { nothing, file, linkToFile, danglingLink, fifo, folder, socket };

// One row of the table: what stands at "out" first, whether replace is asked, the failure that
// both checkTarget and the full sequence must report, and the kind "out" must have afterwards.
struct TargetCase {
    const char *name;
    Before before;
    bool replace;
    Failure failure;
    TargetKind kindAfter;
    const char *contentAfter; // of "out" when it is a regular file afterwards
};

// Lets gtest show a case by its name instead of its raw bytes.
void PrintTo(const TargetCase &c, std::ostream *os) {
    *os << c.name;
}

class Targets : public Folder, public ::testing::WithParamInterface<TargetCase> {
  protected:
    // Skips the case where this platform cannot make what it needs.
    void make(Before before) {
        // Made in every case, so the final check can prove a link to it was not followed and
        // names() can always expect it.
        put("elsewhere", "outside");
        switch (before) {
        case Before::nothing:
            break;
        case Before::file:
            put("out", "old");
            break;
        case Before::linkToFile:
            // The link text is relative, so it resolves to the sibling "elsewhere" in the same
            // folder.
            link("elsewhere");
            break;
        case Before::danglingLink:
            // The name "missing" is never created, so this link dangles.
            link("missing");
            break;
        case Before::fifo:
#ifdef _WIN32
            // GTEST_SKIP only returns from this helper; the test checks IsSkipped after make to
            // stop.
            GTEST_SKIP() << "Windows' file systems hold no FIFOs";
#else
            ASSERT_EQ(mkfifo(path("out").c_str(), 0600), 0);
#endif
            break;
        case Before::folder:
            fs::create_directory(path("out"));
            break;
        case Before::socket:
#ifdef _WIN32
            GTEST_SKIP() << "Windows' file systems hold no sockets";
#else
            // Binding a Unix socket creates its file at the path.
            makeSocket("out");
#endif
            break;
        }
    }
    // A platform or account that cannot make symbolic links skips the case instead of failing it.
    void link(const std::string &to) {
        std::error_code error;
        fs::create_symlink(to, path("out"), error);
        if (error)
            GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
};

TEST_P(Targets, OnlyARegularFileOrALinkIsReplacedAndALinkIsNeverFollowed) {
    const TargetCase &c = GetParam();
    make(c.before);
    if (IsSkipped())
        return;
    // The check alone must give the same answer as the whole sequence below.
    EXPECT_EQ(checkTarget(path("out"), c.replace).failure, c.failure);
    AtomicFile file;
    Outcome outcome = file.open(path("out"), c.replace, std::nullopt);
    // Write and commit run only when open accepted the target; otherwise open's own failure is the
    // one compared, so a refusal may come from open or from commit.
    if (outcome.ok()) {
        ASSERT_TRUE(file.write(bytesOf("new")).ok());
        outcome = file.commit();
    }
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(targetKind(path("out")), c.kindAfter);
    // Content is checked only for a regular file, so contentAfter is unused in the other rows.
    if (c.kindAfter == TargetKind::regular) {
        EXPECT_EQ(get("out"), c.contentAfter);
    }
    // The link's target keeps its content in every row, which shows nothing was written through a
    // link.
    EXPECT_EQ(get("elsewhere"), "outside");
    // Exactly two names: no temporary is left and nothing was made beside "out".
    EXPECT_EQ(names(), (std::set<std::string>{"elsewhere", "out"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Targets,
    ::testing::Values(
        TargetCase{"NewFile", Before::nothing, false, Failure::none, TargetKind::regular, "new"},
        TargetCase{"FileKeptWithoutReplace", Before::file, false, Failure::exists, TargetKind::regular, "old"},
        TargetCase{"FileReplaced", Before::file, true, Failure::none, TargetKind::regular, "new"},
        TargetCase{"LinkKeptWithoutReplace", Before::linkToFile, false, Failure::exists, TargetKind::symlink, ""},
        TargetCase{"LinkItselfReplaced", Before::linkToFile, true, Failure::none, TargetKind::regular, "new"},
        TargetCase{"DanglingLinkReplaced", Before::danglingLink, true, Failure::none, TargetKind::regular, "new"},
        TargetCase{"FifoRefused", Before::fifo, false, Failure::notRegular, TargetKind::special, ""},
        TargetCase{"FifoRefusedEvenWithReplace", Before::fifo, true, Failure::notRegular, TargetKind::special, ""},
        TargetCase{"SocketRefused", Before::socket, true, Failure::notRegular, TargetKind::special, ""},
        TargetCase{"FolderRefused", Before::folder, true, Failure::folder, TargetKind::folder, ""}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

using Output = Folder;

TEST_F(Output, TheNameAppearsOnlyOnCommitAndAnUncommittedFileLeavesNothing) {
    put("kept", "old");
    {
        AtomicFile file;
        ASSERT_TRUE(file.open(path("new"), false, std::nullopt).ok());
        ASSERT_TRUE(file.write(bytesOf("content")).ok());
        // The name is still absent after the write, so the content is held somewhere else until
        // commit.
        EXPECT_FALSE(fs::exists(path("new")));
        ASSERT_TRUE(file.commit().ok());
    }
    EXPECT_EQ(get("new"), "content");
    {
        AtomicFile file;
        ASSERT_TRUE(file.open(path("kept"), true, std::nullopt).ok());
        ASSERT_TRUE(file.write(bytesOf("never")).ok());
    }
    // The second file went out of scope without commit, so the old content must be untouched.
    EXPECT_EQ(get("kept"), "old");
    // Neither file left a temporary behind.
    EXPECT_EQ(names(), (std::set<std::string>{"kept", "new"}));
}

// A failed write is made with a file size limit, which only POSIX has.
#ifndef _WIN32
TEST_F(Output, AFailedWriteLeavesTheOldFileAsItWas) {
    put("out", "old");
    // The size limit and its signal are the process's own: set them in a child.
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit of 4 bytes: the 22-byte text cannot fit, while the parent, which
        // runs the checks, keeps no limit.
        const rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool tooLarge = false;
        {
            AtomicFile file;
            if (file.open(path("out"), true, std::nullopt).ok()) {
                const Outcome written = file.write(bytesOf("longer than four bytes"));
                // Only a system failure carrying EFBIG counts; any other outcome, including a
                // failed open, makes the child exit with 1.
                tooLarge = written.failure == Failure::system && written.errorNumber == EFBIG;
            }
        } // the uncommitted file goes before the child ends
        // _exit ends the child here, so it never returns into the test framework and never runs
        // TearDown on its copy of the fixture.
        _exit(tooLarge ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here rather than being read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent sees the old file intact and no temporary from the child.
    EXPECT_EQ(get("out"), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}
#endif

TEST_F(Output, WritingOverTheFileBeingReadIsSafe) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows renames over a file open for reading only when its reader "
                    "shares delete access, which std::ifstream does not";
#endif
    put("picture", "abcdef");
    // The reader opens the old file before the target is opened for writing and reads only
    // afterwards, so it must still see the old bytes.
    std::ifstream loaded(path("picture"), std::ios::binary);
    AtomicFile file;
    ASSERT_TRUE(file.open(path("picture"), true, std::nullopt).ok());
    std::string halves(6, '\0');
    loaded.read(halves.data(), 6);
    // Swaps the halves: "abcdef" becomes "defabc", which comes out only if the read got the old
    // content.
    ASSERT_TRUE(file.write(bytesOf(halves.substr(3) + halves.substr(0, 3))).ok());
    ASSERT_TRUE(file.commit().ok());
    EXPECT_EQ(get("picture"), "defabc");
}

TEST_F(Output, ATargetThatTurnsIntoAFolderBeforeCommitIsRefused) {
    put("out", "old");
    AtomicFile file;
    ASSERT_TRUE(file.open(path("out"), true, std::nullopt).ok());
    ASSERT_TRUE(file.write(bytesOf("new")).ok());
    // The target is swapped for a folder after open accepted it, so only commit can notice.
    fs::remove(path("out"));
    fs::create_directory(path("out"));
    // Commit looks at the target again and refuses; the folder stays and names() shows the
    // temporary is gone.
    EXPECT_EQ(file.commit().failure, Failure::folder);
    EXPECT_EQ(targetKind(path("out")), TargetKind::folder);
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(Output, AFileNamedInAnyLanguageGetsItsName) {
    // Chinese characters, a Latin letter with a diaeresis and an emoji, passed on as UTF-8 by
    // path().
    const std::string name = "加密图片 Björk 😀.gif";
    AtomicFile file;
    ASSERT_TRUE(file.open(path(name), false, std::nullopt).ok());
    ASSERT_TRUE(file.write(bytesOf("content")).ok());
    ASSERT_TRUE(file.commit().ok());
    EXPECT_EQ(get(name), "content");
    EXPECT_EQ(targetKind(path(name)), TargetKind::regular);
    EXPECT_EQ(names(), (std::set<std::string>{name}));
}

// FIFOs, link texts and permission bits are POSIX's: Windows has none of them
// (links there need a privilege, and the mode is not used).
#ifndef _WIN32
TEST_F(Output, ATargetThatTurnsIntoAFifoBeforeCommitIsRefused) {
    put("out", "old");
    AtomicFile file;
    ASSERT_TRUE(file.open(path("out"), true, std::nullopt).ok());
    ASSERT_TRUE(file.write(bytesOf("new")).ok());
    fs::remove(path("out"));
    // Like the folder case, the FIFO appears only after open accepted a regular file.
    ASSERT_EQ(mkfifo(path("out").c_str(), 0600), 0);
    EXPECT_EQ(file.commit().failure, Failure::notRegular);
    EXPECT_EQ(targetKind(path("out")), TargetKind::special);
    EXPECT_EQ(names(), (std::set<std::string>{"out"}));
}

TEST_F(Output, SymlinkTargetTellsWhereALinkPoints) {
    put("file", "x");
    // The text points nowhere that exists; symlinkTarget must return it as stored, not resolved,
    // and nullopt for a regular file or a missing name.
    fs::create_symlink("../somewhere/else", path("link"));
    EXPECT_EQ(symlinkTarget(path("link")), "../somewhere/else");
    EXPECT_EQ(symlinkTarget(path("file")), std::nullopt);
    EXPECT_EQ(symlinkTarget(path("missing")), std::nullopt);
}

// One row: the umask in force, optional bits on an existing file, optional bits given to open, and
// the permission bits "out" must have after commit.
struct ModeCase {
    const char *name;
    mode_t umaskBits;
    std::optional<mode_t> existing; // a regular file at the target before, with these bits
    std::optional<mode_t> given;
    mode_t expected;
};

void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.name;
}

class Modes : public Folder, public ::testing::WithParamInterface<ModeCase> {
  protected:
    // The umask is process-wide, so the value saved at construction is put back before the next
    // test runs.
    void TearDown() override {
        umask(saved_);
        Folder::TearDown();
    }
    // Initialised at construction: records the process umask and sets 022 until the case sets its
    // own.
    mode_t saved_ = umask(022);
};

TEST_P(Modes, GivenBitsAreMaskedByTheUmaskElseAReplacedFileKeepsItsOwn) {
    const ModeCase &c = GetParam();
    // Given bits are masked: 0666 under 027 gives 0640, and a new file with no given bits also
    // comes out 0640; a replaced file with no given bits keeps its 0604 unmasked.
    umask(c.umaskBits);
    if (c.existing) {
        put("out", "old");
        // fs::permissions sets the bits directly, so the umask does not touch the existing file's
        // 0644 or 0604.
        fs::permissions(path("out"), static_cast<fs::perms>(*c.existing));
    }
    AtomicFile file;
    ASSERT_TRUE(file.open(path("out"), true, c.given).ok());
    // Commit without a write: only the file's mode is under test, and it ends up empty.
    ASSERT_TRUE(file.commit().ok());
    struct stat info {};
    ASSERT_EQ(stat(path("out").c_str(), &info), 0);
    // The file-type bits are masked off, leaving only the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(
        ModeCase{"PrivateInputStaysPrivate", 022, std::nullopt, 0600, 0600},
        ModeCase{"GivenBitsMasked", 027, std::nullopt, 0666, 0640},
        ModeCase{"GivenBitsWinOverTheReplacedFile", 022, 0644, 0600, 0600},
        ModeCase{"ReplacedFileKeepsItsBits", 022, 0604, std::nullopt, 0604},
        ModeCase{"NewFileWithout", 027, std::nullopt, std::nullopt, 0640}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on
#endif

} // namespace
} // namespace rozorav::files::testing
