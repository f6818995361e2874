// The built rozorav-cli with the strong format and its full key derivation:
// the default round trip, the statuses that tell a wrong password from a
// damaged or unprotected file, the legacy fallback, and --each runs.
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using cli_test::readFile;
using cli_test::writeFile;

// The strong magic, 89 52 5A 56 53 0D 0A 1A.
const std::string kMagic = "\x89RZVS\r\n\x1A";
const std::string kEnglish = "LANG=C.UTF-8";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class StrongCli : public testing::Test {
  protected:
    StrongCli() {
        char pattern[] = "/tmp/rozorav-strong-cli-test.XXXXXX";
        root_ = mkdtemp(pattern);
        work_ = root_ / "work";
        fs::create_directory(work_);
        writeFile(work_ / "pic.jpg", "ABCDEFG");
        writeFile(work_ / "pw", "pw\n");
        writeFile(work_ / "px", "px\n");
    }
    ~StrongCli() override { fs::remove_all(root_); }

    // Runs the tool in the work folder, without a terminal; with `stdinBytes`,
    // standard input is a pipe that they come through.
    Result run(const std::vector<std::string> &args, const std::string &locale = kEnglish,
               const std::string *stdinBytes = nullptr) {
        int in[2] = {-1, -1};
        if (stdinBytes != nullptr && pipe(in) != 0)
            return {};
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            if (chdir(work_.c_str()) != 0)
                _exit(127);
            if (stdinBytes != nullptr && (dup2(in[0], STDIN_FILENO) < 0 || close(in[1]) != 0))
                _exit(127);
            redirect((root_ / "stdout").c_str(), STDOUT_FILENO);
            redirect((root_ / "stderr").c_str(), STDERR_FILENO);
            std::vector<char *> argv{const_cast<char *>(ROZORAV_CLI_PATH)};
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            std::string localeVar = locale;
            char *env[] = {localeVar.data(), nullptr};
            execve(ROZORAV_CLI_PATH, argv.data(), env);
            _exit(127);
        }
        if (stdinBytes != nullptr) {
            signal(SIGPIPE, SIG_IGN); // a tool that stops reading is no failure of the test
            close(in[0]);
            // All of it, or until the tool stops reading.
            for (size_t at = 0; at < stdinBytes->size();) {
                const ssize_t n = write(in[1], stdinBytes->data() + at, stdinBytes->size() - at);
                if (n <= 0)
                    break;
                at += static_cast<size_t>(n);
            }
            close(in[1]);
        }
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, readFile(root_ / "stdout"),
                readFile(root_ / "stderr")};
    }

    // Every name in the work folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto &entry : fs::directory_iterator(work_))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }

    static void redirect(const char *path, int target) {
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, target) < 0)
            _exit(127);
        close(fd);
    }

    fs::path root_;
    fs::path work_;
};

TEST_F(StrongCli, ProtectsStronglyByDefaultAndTellsFailuresApart) {
    const Result sealed = run({"protect", "pic.jpg", "pic.rzv", "--password-file", "pw"});
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_EQ(sealed.err, ""); // no progress when standard error is no terminal
    const std::string file = readFile(work_ / "pic.rzv");
    EXPECT_EQ(file.substr(0, 8), kMagic);
    EXPECT_EQ(file.find("ABCDEFG"), std::string::npos);

    const Result back = run({"restore", "pic.rzv", "back", "--password-file", "pw"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(readFile(work_ / "back"), "ABCDEFG");

    const Result wrong = run({"restore", "pic.rzv", "out", "--password-file", "px"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "rozorav-cli: wrong password for \"pic.rzv\"; nothing was written\n");
    const Result wrongZh =
        run({"restore", "pic.rzv", "out", "--password-file", "px"}, "LANG=zh_CN.UTF-8");
    EXPECT_EQ(wrongZh.status, 1);
    EXPECT_NE(wrongZh.err.find("密码错误：无法打开“pic.rzv”"), std::string::npos) << wrongZh.err;

    std::string damaged = file;
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    writeFile(work_ / "damaged.rzv", damaged);
    const Result broken = run({"restore", "damaged.rzv", "out", "--password-file", "pw"});
    EXPECT_EQ(broken.status, 4);
    EXPECT_NE(broken.err.find("\"damaged.rzv\" is damaged"), std::string::npos) << broken.err;

    const Result plain = run({"restore", "pic.jpg", "out", "--password-file", "pw"});
    EXPECT_EQ(plain.status, 4);
    EXPECT_NE(plain.err.find("\"pic.jpg\" is not a protected file"), std::string::npos);

    EXPECT_EQ(names(),
              (std::vector<std::string>{"back", "damaged.rzv", "pic.jpg", "pic.rzv", "pw", "px"}));
}

// Its picture's second half began with the magic, so the file does too.
TEST_F(StrongCli, LegacyFileThatBeginsWithTheMagicRestores) {
    writeFile(work_ / "legacy", kMagic + "@#$---@#$pw@#$---@#$" + "01234567");
    const Result r = run({"restore", "legacy", "out", "--password-file", "pw"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(work_ / "out"), "01234567" + kMagic);
}

TEST_F(StrongCli, EachProtectsSkipsAndRestoresBesideTheInputs) {
    writeFile(work_ / "b.gif", "gif bytes");
    fs::create_directory(work_ / "sub");
    writeFile(work_ / "sub" / "c", "");
    const std::vector<std::string> inputs{"pic.jpg", "b.gif", "sub/c"};
    std::vector<std::string> args{"protect", "--each", "--password-file", "pw"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Result sealed = run(args);
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_EQ(sealed.out, "3 protected, 0 skipped, 0 failed\n");

    const Result again = run(args);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "0 protected, 3 skipped, 0 failed\n");
    EXPECT_NE(again.err.find("rozorav-cli: pic.jpg: \"pic.jpg.rzv\" already exists; skipped"),
              std::string::npos)
        << again.err;

    for (const auto &input : inputs)
        fs::rename(work_ / input, work_ / (input + ".old"));
    const Result back = run({"restore", "--each", "pic.jpg.rzv", "b.gif.rzv", "sub/c.rzv",
                             "missing.rzv", "--password-file", "pw"});
    EXPECT_EQ(back.status, 3) << back.err;
    EXPECT_NE(back.out.find("\"sub/c.rzv\" restored to \"sub/c\"\n"), std::string::npos);
    EXPECT_NE(back.out.find("3 restored, 0 skipped, 1 failed\n"), std::string::npos) << back.out;
    EXPECT_NE(back.err.find("cannot read \"missing.rzv\""), std::string::npos) << back.err;
    EXPECT_EQ(readFile(work_ / "pic.jpg"), "ABCDEFG");
    EXPECT_EQ(readFile(work_ / "b.gif"), "gif bytes");
    EXPECT_EQ(readFile(work_ / "sub" / "c"), "");
}

// "-": standard input protected as it comes, through a pipe (where nothing
// tells its length), and a restore streamed to standard output.
TEST_F(StrongCli, DashStreamsStandardInputAndOutput) {
    std::string picture(5 << 20, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7919 % 251);
    const Result sealed =
        run({"protect", "-", "out.rzv", "--password-file", "pw"}, kEnglish, &picture);
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    EXPECT_EQ(readFile(work_ / "out.rzv").substr(0, 8), kMagic);
    const Result back = run({"restore", "out.rzv", "-", "--password-file", "pw"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(back.out == picture);
    EXPECT_FALSE(fs::exists(work_ / "-"));
    // What a restore finds in the file is its stored name: a stream has none,
    // so the protected file's own name without .rzv serves.
    fs::remove(work_ / "out");
    const Result each = run({"restore", "--each", "out.rzv", "--password-file", "pw"});
    ASSERT_EQ(each.status, 0) << each.err;
    EXPECT_TRUE(readFile(work_ / "out") == picture);

    // Cut short: the chunks before the cut went out already; the status and
    // the message say that they are incomplete.
    const std::string whole = readFile(work_ / "out.rzv");
    writeFile(work_ / "cut.rzv", whole.substr(0, whole.size() - 100000));
    const Result cut = run({"restore", "cut.rzv", "-", "--password-file", "pw"});
    EXPECT_EQ(cut.status, 4);
    EXPECT_NE(cut.err.find("\"cut.rzv\" is damaged (changed, cut or extended after it was "
                           "written); the " +
                           std::to_string(cut.out.size()) +
                           " bytes already written to standard output are incomplete"),
              std::string::npos)
        << cut.err;
    EXPECT_GT(cut.out.size(), 0u);
    EXPECT_LT(cut.out.size(), picture.size());
    EXPECT_TRUE(picture.starts_with(cut.out));
}

// Reads the terminal until 'wanted' appears ("" : until the child closes
// it); false when it goes quiet for 20 s.
using cli_test::readUntil;

// Typed on a terminal, the password is never echoed nor shown with the
// progress, and the file opens with the same text read from a file.
TEST_F(StrongCli, TypedPasswordIsNeverShown) {
    const std::string password = "青岚竹影";
    writeFile(work_ / "pw-zh", password + "\n");
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(work_.c_str()) != 0)
            _exit(127);
        char *env[] = {const_cast<char *>("LANG=C.UTF-8"), nullptr};
        execle(ROZORAV_CLI_PATH, ROZORAV_CLI_PATH, "protect", "pic.jpg", "out", nullptr, env);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string line = password + "\n";
    std::string seen;
    // Typing before the prompt would be flushed when echo goes off.
    for (const char *prompt : {"Password: ", "Repeat the password: "}) {
        if (!readUntil(terminal, seen, prompt)) {
            kill(child, SIGKILL);
            break;
        }
        ASSERT_EQ(write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    EXPECT_TRUE(readUntil(terminal, seen, "")) << seen;
    kill(child, SIGKILL); // never left waiting, whatever happened
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << seen;
    EXPECT_EQ(seen.find(password), std::string::npos) << seen;
    EXPECT_EQ(readFile(work_ / "out").substr(0, 8), kMagic);
    const Result back = run({"restore", "out", "back", "--password-file", "pw-zh"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(readFile(work_ / "back"), "ABCDEFG");
}

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    const char *stderrHas;
};

class StrongCliUsage : public StrongCli, public testing::WithParamInterface<UsageCase> {};

TEST_P(StrongCliUsage, IsRefusedWithStatusTwoAndNoOutput) {
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().stderrHas), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrongCliUsage,
    testing::Values(UsageCase{"EmptyPassword",
                              {"protect", "pic.jpg", "out", "--password-file", "/dev/null"},
                              "the password is empty"},
                    UsageCase{"LegacyIsForProtectOnly",
                              {"restore", "--legacy", "pic.jpg", "out", "--password-file", "pw"},
                              "--legacy is for protect only"},
                    UsageCase{
                        "EachWithoutFiles", {"protect", "--each"}, "needs at least one file name"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
