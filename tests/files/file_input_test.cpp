/*
 * Tests sizeIsReliable and readToEnd on raw descriptors, using files put into the Folder fixture
 * and, outside Windows, /proc/self/status. Fd opens read-only (binary on Windows, close-on-exec
 * elsewhere) and closes the descriptor when it goes out of scope.
 */
#include "file_input.h"

#include "folder_fixture.h"

#include <fcntl.h>

namespace rozorav::files::testing {
namespace {

#ifdef _WIN32
constexpr int kReadOnly = O_RDONLY | O_BINARY;
#else
constexpr int kReadOnly = O_RDONLY | O_CLOEXEC;
#endif

class Fd {
  public:
    explicit Fd(const std::string &path) : fd_(open(path.c_str(), kReadOnly)) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

using Input = Folder;

// /proc files report a size of 0 but hold text: their size is not the content's.
TEST_F(Input, SizeIsTrustedOnlyForARegularFileWithContentOutsideProc) {
    put("picture", "abc");
    put("empty", "");
    // An empty regular file counts as unreliable, like a /proc file, because a size of 0 does not
    // show the content.
    std::vector<std::pair<std::string, bool>> cases{{path("picture"), true},
                                                    {path("empty"), false}};
#ifndef _WIN32
    cases.emplace_back("/proc/self/status", false);
#endif
    for (const auto &[file, reliable] : cases) {
        Fd fd(file);
        struct stat info {};
        ASSERT_EQ(fstat(fd.get(), &info), 0) << file;
        EXPECT_EQ(sizeIsReliable(fd.get(), info), reliable) << file;
    }
}

TEST_F(Input, ReadToEndReadsWhateverTheSizeSaysAndStopsAtTheLimit) {
#ifndef _WIN32
    std::vector<uint8_t> content;
    {
        Fd status("/proc/self/status");
        ASSERT_TRUE(readToEnd(status.get(), 1 << 20, content).ok());
    }
    EXPECT_EQ(std::string(content.begin(), content.begin() + 5), "Name:");
#endif
    put("hundred", std::string(100, 'x'));
    std::vector<uint8_t> exactly;
    // The temporary Fd lives to the end of the full expression, so its descriptor stays open while
    // readToEnd runs.
    EXPECT_TRUE(readToEnd(Fd(path("hundred")).get(), 100, exactly).ok());
    EXPECT_EQ(exactly.size(), 100u);
    std::vector<uint8_t> tooMuch;
    // A 100-byte file read with a limit of 99 fails as a system failure with EFBIG.
    const Outcome outcome = readToEnd(Fd(path("hundred")).get(), 99, tooMuch);
    EXPECT_EQ(outcome.failure, Failure::system);
    EXPECT_EQ(outcome.errorNumber, EFBIG);
    EXPECT_LE(tooMuch.capacity(), 100u) << "nothing is held beyond the limit and one byte";
}

} // namespace
} // namespace rozorav::files::testing
