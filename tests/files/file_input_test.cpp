#include "file_input.h"

#include "folder_fixture.h"

#include <fcntl.h>

namespace rozorav::files::testing {
namespace {

class Fd {
  public:
    explicit Fd(const std::string &path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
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
    for (const auto &[file, reliable] :
         {std::pair{path("picture"), true}, std::pair{path("empty"), false},
          std::pair{std::string("/proc/self/status"), false}}) {
        Fd fd(file);
        struct stat info {};
        ASSERT_EQ(fstat(fd.get(), &info), 0) << file;
        EXPECT_EQ(sizeIsReliable(fd.get(), info), reliable) << file;
    }
}

TEST_F(Input, ReadToEndReadsWhateverTheSizeSaysAndStopsAtTheLimit) {
    std::vector<uint8_t> content;
    {
        Fd status("/proc/self/status");
        ASSERT_TRUE(readToEnd(status.get(), 1 << 20, content).ok());
    }
    EXPECT_EQ(std::string(content.begin(), content.begin() + 5), "Name:");
    put("hundred", std::string(100, 'x'));
    std::vector<uint8_t> exactly;
    EXPECT_TRUE(readToEnd(Fd(path("hundred")).get(), 100, exactly).ok());
    EXPECT_EQ(exactly.size(), 100u);
    std::vector<uint8_t> tooMuch;
    const Outcome outcome = readToEnd(Fd(path("hundred")).get(), 99, tooMuch);
    EXPECT_EQ(outcome.failure, Failure::system);
    EXPECT_EQ(outcome.errorNumber, EFBIG);
    EXPECT_LE(tooMuch.capacity(), 100u) << "nothing is held beyond the limit and one byte";
}

} // namespace
} // namespace rozorav::files::testing
