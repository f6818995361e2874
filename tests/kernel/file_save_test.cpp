// The window's saving goes through the file-output piece it shares with the
// command-line tool: what stands at the target, and failures with their reasons.
#include "gbk.h"
#include "kernel/core/blocks.h"
#include "kernel/core/buffer_commands.h"
#include "kernel/core/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Converts a UTF-8 literal into the GBK bytes the kernel reports its reasons in; value() stops the
// test if the conversion fails, so no comparison runs against an empty result.
std::string gbk(const char *utf8) {
    return rozorav::gbk::fromUtf8(utf8).value();
}

class Saving : public ::testing::Test {
  protected:
    // Each test gets a fresh folder from mkdtemp, so entries() counts only what the test and the
    // save put there; the buffer holding "new" is what every save writes.
    void SetUp() override {
        char pattern[] = "/tmp/rozorav-save-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        content_ = kcore::textToBuffer("new");
    }
    // The buffer came from textToBuffer and goes back through releaseBlock; the folder is removed
    // whole, links and fifos included.
    void TearDown() override {
        kcore::releaseBlock(content_);
        fs::remove_all(dir_);
    }
    std::string path(const char *name) const { return (dir_ / name).string(); } // ASCII: GBK as is
    static void put(const std::string &p, const std::string &content) {
        std::ofstream(p, std::ios::binary) << content;
    }
    static std::string get(const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Counts the direct entries of the test folder; a save that left a temporary file beside its
    // target would push the count above what each test expects.
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
    kc_buffer *content_ = nullptr;
};

TEST_F(Saving, ALinkAtTheTargetIsReplacedNotWrittenThroughAndItsTargetCanBeNamed) {
    put(path("picture"), "old");
    fs::create_symlink("picture", path("link"));
    EXPECT_EQ(kcore::symlinkTargetOf(path("link").c_str()), "picture");
    EXPECT_EQ(kcore::symlinkTargetOf(path("picture").c_str()), std::nullopt);
    // Saving through the link's name must leave a regular file there holding "new" while "picture"
    // keeps "old"; two entries mean nothing else was left behind.
    const auto saved = kcore::writeWholeFile(path("link").c_str(), content_);
    EXPECT_TRUE(saved.ok) << saved.reason;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path("link"))));
    EXPECT_EQ(get(path("link")), "new");
    EXPECT_EQ(get(path("picture")), "old");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(Saving, ALinkTargetIsNamedInGbk) {
    fs::create_symlink(u8"图片.png", path("link"));
    EXPECT_EQ(kcore::symlinkTargetOf(path("link").c_str()), gbk("图片.png"));
}

TEST_F(Saving, AFifoOrADeviceIsNeverReplaced) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // Were saving to replace device nodes again, as root it would replace
    // /dev/null itself: root aims at a null device of its own.
    std::string device = "/dev/null";
    // Only root can mknod a character device, so only a root run makes its own node in the folder;
    // other runs try /dev/null, which the save must refuse all the same.
    if (geteuid() == 0) {
        device = path("device");
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    for (const std::string &target : {path("fifo"), device}) {
        const auto saved = kcore::writeWholeFile(target.c_str(), content_);
        EXPECT_FALSE(saved.ok) << target;
        EXPECT_EQ(saved.reason, gbk("这不是一个普通文件，不能替换它")) << target;
    }
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_TRUE(fs::is_character_file(device));
    // The count is 2 only when the device node was made inside the folder.
    EXPECT_EQ(entries(), geteuid() == 0 ? 2u : 1u);
}

// The reason is the failure's own, not whatever an earlier call left in errno.
TEST_F(Saving, AFailedWriteKeepsTheOldFileAndTellsItsCause) {
    put(path("picture"), "old");
    // The file-size limit is set in a forked child so it never binds the test process. With
    // SIGXFSZ ignored, writing the 3 bytes of "new" past the 2-byte limit fails with an error
    // instead of killing the child, and the child's exit code carries the verdict.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2, 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto saved = kcore::writeWholeFile(path("picture").c_str(), content_);
        _exit(!saved.ok && saved.reason == gbk("文件超过了允许的大小") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(get(path("picture")), "old");
    // A target in a folder that does not exist fails with its own reason and leaves no entry.
    const auto noFolder = kcore::writeWholeFile(path("missing/picture").c_str(), content_);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.reason, gbk("文件不存在"));
    EXPECT_EQ(entries(), 1u);
}

} // namespace
