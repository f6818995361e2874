// The progress line on a real pseudo-terminal of a given width: no line ever
// wider than the terminal, the percentage and the time left shown, and the
// line cleared when Ctrl+C ends the tool, with no output left behind.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using cli_test::writeFile;

// Columns that `utf8` takes, counted apart from the tool's own rule: two for
// the CJK characters and full-width punctuation that the messages hold.
int columnsOf(const std::string &utf8) {
    int columns = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        columns += (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFF60) ? 2 : 1;
        i += length;
    }
    return columns;
}

// What the terminal showed, cut into the lines that each "\r" or "\n" starts,
// without the "erase to the end of the line" sequence.
std::vector<std::string> shownLines(const std::string &seen) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == '\r' || seen[i] == '\n')
            lines.emplace_back();
        else if (seen.compare(i, 3, "\033[K") == 0)
            i += 2;
        else
            lines.back() += seen[i];
    }
    return lines;
}

// The tool with a pseudo-terminal of `columns` columns as its controlling
// terminal and standard error, and pipes from and to the test as its standard
// input and output.
class TerminalRun {
  public:
    TerminalRun(const fs::path &folder, const std::vector<std::string> &args, int columns,
                const char *lang) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        int terminal = -1;
        int side = -1;
        int in[2], out[2];
        if (openpty(&terminal, &side, nullptr, nullptr, &size) != 0 || pipe(in) != 0 ||
            pipe(out) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            setsid();
            if (ioctl(side, TIOCSCTTY, 0) != 0 || dup2(in[0], STDIN_FILENO) < 0 ||
                dup2(out[1], STDOUT_FILENO) < 0 || dup2(side, STDERR_FILENO) < 0 ||
                chdir(folder.c_str()) != 0)
                _exit(127);
            for (int fd : {terminal, side, in[0], in[1], out[0], out[1]})
                close(fd);
            std::vector<char *> argv{const_cast<char *>(ROZORAV_CLI_PATH)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            std::string language = std::string("LANG=") + lang;
            char *env[] = {language.data(), nullptr};
            execve(ROZORAV_CLI_PATH, argv.data(), env);
            _exit(127);
        }
        close(side);
        close(in[0]);
        close(out[1]);
        terminal_ = terminal;
        input_ = in[1];
        output_ = out[0];
        fcntl(input_, F_SETFL, O_NONBLOCK);
        fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~TerminalRun() {
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        for (int fd : {terminal_, input_, output_})
            if (fd >= 0)
                close(fd);
    }

    bool started() const { return child_ > 0 && terminal_ >= 0; }

    // One round: takes what standard output holds, up to `outputBytes`;
    // offers `inputBytes` to standard input; waits up to 10 ms for the
    // terminal (or, once finishing, for standard output too), which paces
    // the tool, and keeps what the terminal shows. False once the terminal
    // has closed.
    bool step(size_t outputBytes, const std::string &inputBytes = {}) {
        std::vector<char> taken(64 << 10);
        for (size_t left = outputBytes; output_ >= 0 && left > 0;) {
            const ssize_t n = read(output_, taken.data(), std::min(left, taken.size()));
            if (n < 0)
                break; // nothing there yet
            if (n == 0) {
                close(output_);
                output_ = -1;
                break;
            }
            left -= static_cast<size_t>(n);
        }
        if (input_ >= 0 && !inputBytes.empty())
            (void)write(input_, inputBytes.data(), inputBytes.size());
        pollfd p[2] = {{terminal_, POLLIN, 0}, {output_, POLLIN, 0}};
        if (poll(p, finishing_ ? 2 : 1, 10) <= 0 || p[0].revents == 0)
            return true;
        char buffer[4096];
        const ssize_t n = read(terminal_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, static_cast<size_t>(n));
        return true;
    }

    void type(const std::string &keys) { (void)write(terminal_, keys.data(), keys.size()); }

    // Reads everything left, then waits for the tool; its wait status.
    int finish() {
        finishing_ = true;
        while (step(64 << 20)) {
        }
        int wstatus = 0;
        waitpid(child_, &wstatus, 0);
        ended_ = true;
        return wstatus;
    }

    std::string seen;

  private:
    pid_t child_ = -1;
    int terminal_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ended_ = false;
    bool finishing_ = false;
};

class ProgressTerminal : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        signal(SIGPIPE, SIG_IGN); // the tool may end before it has read all we offer
        folder_ = new cli_test::ScratchFolder("rozorav-progress-test");
        const fs::path &work = folder_->work();
        writeFile(work / "pw", "pw\n");
        // Large enough that restoring it, held back by a slow reader, takes
        // well over the half second before progress shows.
        std::string picture(48 << 20, '\0');
        for (size_t i = 0; i < picture.size(); i += 4096)
            picture[i] = static_cast<char>(i / 4096);
        writeFile(work / "big.jpg", picture);
        TerminalRun protect(work, {"protect", "big.jpg", "big.rzv", "--password-file", "pw"}, 80,
                            "C.UTF-8");
        const int wstatus = protect.finish();
        ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << protect.seen;
        fs::remove(work / "big.jpg");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static cli_test::ScratchFolder *folder_;
};

cli_test::ScratchFolder *ProgressTerminal::folder_ = nullptr;

struct WidthCase {
    const char *name;
    int columns;
    const char *lang;
    const char *timeLeft; // how the time left is introduced
};

void PrintTo(const WidthCase &c, std::ostream *os) {
    *os << c.name;
}

class ProgressWidth : public ProgressTerminal, public testing::WithParamInterface<WidthCase> {};

TEST_P(ProgressWidth, NeverWrapsAndShowsPercentageAndTimeLeft) {
    const WidthCase &c = GetParam();
    TerminalRun run(folder_->work(), {"restore", "big.rzv", "-", "--password-file", "pw"},
                    c.columns, c.lang);
    ASSERT_TRUE(run.started());
    // Standard output is read slowly until a percentage shows, then at once.
    bool open = true;
    while (open && run.seen.find('%') == std::string::npos)
        open = run.step(64 << 10);
    const int wstatus = run.finish();
    ASSERT_TRUE(WIFEXITED(wstatus)) << run.seen;
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << run.seen;
    bool percentage = false;
    for (const std::string &line : shownLines(run.seen)) {
        EXPECT_LE(columnsOf(line), c.columns - 1) << line;
        percentage = percentage || (line.find('%') != std::string::npos &&
                                    line.find(c.timeLeft) != std::string::npos);
    }
    EXPECT_TRUE(percentage) << run.seen;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressWidth,
                         testing::Values(WidthCase{"Columns40", 40, "C.UTF-8", " left"},
                                         WidthCase{"Columns120", 120, "C.UTF-8", " left"},
                                         WidthCase{"Columns40Chinese", 40, "zh_CN.UTF-8", "剩余"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Ctrl+C while a stream is protected: the line goes, the tool ends by the
// signal (130 in a shell), and no output or temporary file stays.
TEST_F(ProgressTerminal, CtrlCClearsTheLineAndLeavesNoOutput) {
    const fs::path work = folder_->work() / "interrupted";
    fs::create_directory(work);
    writeFile(work / "pw", "pw\n");
    TerminalRun run(work, {"protect", "-", "out.rzv", "--password-file", "pw"}, 60, "C.UTF-8");
    ASSERT_TRUE(run.started());
    const std::string piece(64 << 10, 'x');
    // A stream has no end: a bound on the rounds keeps a tool that never
    // shows its progress from holding the test for ever.
    bool open = true;
    for (int round = 0; open && round < 20000 && run.seen.find("MiB") == std::string::npos; ++round)
        open = run.step(0, piece);
    ASSERT_NE(run.seen.find("MiB"), std::string::npos) << run.seen;
    run.type("\x03");
    const int wstatus = run.finish();
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << run.seen;
    EXPECT_EQ(WTERMSIG(wstatus), SIGINT);
    const size_t cleared = run.seen.rfind("\r\033[K");
    ASSERT_NE(cleared, std::string::npos) << run.seen;
    EXPECT_GT(cleared, run.seen.rfind("MiB")) << run.seen;
    EXPECT_EQ(run.seen.substr(cleared + 4).find_first_not_of("\r\n"), std::string::npos)
        << run.seen;
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(work))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"pw"});
}

} // namespace
