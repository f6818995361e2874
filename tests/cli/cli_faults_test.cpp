// The faults of rozorav-cli's file handling, each made for real against the
// built binary: what stands at the output, a file size limit, a kill mid-write,
// long names, inputs without a size, password files from other systems,
// permissions, and a FIFO that waits for its writer.

#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using cli_test::readFile;
using cli_test::writeFile;

using cli_test::protectedText;

const std::vector<std::string> kEnglish{"LANG=C.UTF-8"};
const std::vector<std::string> kChinese{"LANG=zh_CN.UTF-8", "LC_CTYPE=C.UTF-8"};
const std::string kPicture = "ABCDEFG";
const std::string kLongName(255, 'n');

struct Run {
    Run(std::vector<std::string> a, std::vector<std::string> l = kEnglish,
        std::optional<int> limit = std::nullopt)
        : args(std::move(a)), locale(std::move(l)), fileSizeLimitBlocks(limit) {}
    std::vector<std::string> args;
    std::vector<std::string> locale;
    std::optional<int> fileSizeLimitBlocks; // through the shell's ulimit -f
};

struct Result {
    int status = -1;
    std::string err;
};

// The files the cases start from, in a fresh folder; the tool runs inside it.
class Workspace : public cli_test::ScratchFolder {
  public:
    Workspace() : ScratchFolder("rozorav-cli-faults") {
        writeFile(work_ / "pic", kPicture);
        writeFile(work_ / "big", std::string(64 * 1024, 'b'));
        writeFile(work_ / "prot", protectedText(kPicture, "pw"));
        writeFile(work_ / "pw", "pw\n");
        writeFile(work_ / "pw-crlf", "pw\r\n");
        writeFile(work_ / "pw-tab", "p\tw\n");
        writeFile(work_ / "pw-two-lines", "pw\n\n");
        writeFile(work_ / "existing", "old");
    }

    static std::set<std::string> startingNames() {
        return {"pic", "big", "prot", "pw", "pw-crlf", "pw-tab", "pw-two-lines", "existing"};
    }

    // Starts the tool in the work folder with umask 022, no terminal, an empty
    // standard input, and standard error into a file.
    pid_t start(const Run &run) const {
        const pid_t child = fork();
        if (child != 0)
            return child;
        setsid();
        umask(022);
        if (chdir(work_.c_str()) != 0)
            _exit(127);
        redirect("/dev/null", O_RDONLY, STDIN_FILENO);
        redirect((root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
        std::vector<std::string> argv;
        if (run.fileSizeLimitBlocks)
            argv = {"/bin/sh", "-c",
                    "ulimit -f " + std::to_string(*run.fileSizeLimitBlocks) +
                        "; exec \"$0\" \"$@\""};
        argv.push_back(ROZORAV_CLI_PATH);
        argv.insert(argv.end(), run.args.begin(), run.args.end());
        std::vector<char *> argvPointers;
        for (auto &a : argv)
            argvPointers.push_back(a.data());
        argvPointers.push_back(nullptr);
        std::vector<std::string> env{"PATH=/usr/bin:/bin"};
        env.insert(env.end(), run.locale.begin(), run.locale.end());
        std::vector<char *> envPointers;
        for (auto &e : env)
            envPointers.push_back(e.data());
        envPointers.push_back(nullptr);
        execve(argvPointers[0], argvPointers.data(), envPointers.data());
        _exit(127);
    }

    Result finish(pid_t child) const {
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus),
                readFile(root_ / "stderr")};
    }

    Result run(const Run &run) const { return finish(start(run)); }
};

// What a name holds afterwards: a regular file with this content (and these
// permission bits, when given), or something that is not a regular file.
struct Expected {
    Expected() = default; // not a regular file (a FIFO, a socket...)
    Expected(std::string c, std::optional<mode_t> m = std::nullopt)
        : content(std::move(c)), mode(m) {}
    std::optional<std::string> content;
    std::optional<mode_t> mode;
};

struct FaultCase {
    const char *name;
    std::function<void(Workspace &)> make; // the fault, beyond the starting files
    Run run;
    int status;
    const char *stderrHas;
    std::map<std::string, Expected> after; // names beside the starting files, and changed ones
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.name;
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, StatusMessageAndEveryFileAfterwards) {
    const FaultCase &c = GetParam();
    Workspace workspace;
    if (c.make)
        c.make(workspace);
    const Result r = workspace.run(c.run);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    std::set<std::string> expectedNames = Workspace::startingNames();
    for (const auto &[name, expected] : c.after) {
        expectedNames.insert(name);
        const fs::path path = workspace.work() / name;
        if (!expected.content) {
            EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path))) << name;
            continue;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name;
        EXPECT_EQ(readFile(path), *expected.content) << name;
        struct stat info {};
        if (expected.mode && stat(path.c_str(), &info) == 0) {
            EXPECT_EQ(info.st_mode & 0777, *expected.mode) << name;
        }
    }
    EXPECT_EQ(workspace.names(), expectedNames) << "nothing stray is left in the folder";
    EXPECT_EQ(readFile(workspace.work() / "pic"), kPicture);
}

void makeFifo(Workspace &w) {
    ASSERT_EQ(mkfifo((w.work() / "out").c_str(), 0644), 0);
}

// Were the tool to replace device nodes again, as root it would replace
// /dev/null itself: root aims at a null device of its own in the folder.
const bool kRoot = geteuid() == 0;
const std::string kDevice = kRoot ? "dev" : "/dev/null";
const std::string kDeviceRefused = "\"" + kDevice + "\" exists and is not a regular file";

void makeDevice(Workspace &w) {
    if (kRoot) {
        ASSERT_EQ(mknod((w.work() / kDevice).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
}

std::map<std::string, Expected> deviceAfter() {
    if (kRoot)
        return {{kDevice, Expected{}}};
    return {};
}

const std::string kProtectedPic = protectedText(kPicture, "pw");
const std::string kNotRegular = "\"out\" exists and is not a regular file";

std::string procVersion() {
    return readFile("/proc/version");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    testing::Values(
        FaultCase{"FifoOutputRefused", makeFifo, {{"protect", "--legacy", "pic", "out", "--password-file", "pw"}}, 3, kNotRegular.c_str(), {{"out", {}}}},
        FaultCase{"FifoOutputRefusedWithForce", makeFifo, {{"protect", "--legacy", "pic", "out", "--force", "--password-file", "pw"}}, 3, kNotRegular.c_str(), {{"out", {}}}},
        FaultCase{"FifoOutputRefusedInChinese", makeFifo, {{"protect", "--legacy", "pic", "out", "--force", "--password-file", "pw"}, kChinese}, 3, "“out”已存在且不是普通文件", {{"out", {}}}},
        FaultCase{"DeviceOutputRefused", makeDevice, {{"restore", "prot", kDevice, "--password-file", "pw"}}, 3, kDeviceRefused.c_str(), deviceAfter()},
        FaultCase{"DeviceOutputRefusedWithForce", makeDevice, {{"restore", "prot", kDevice, "--force", "--password-file", "pw"}}, 3, kDeviceRefused.c_str(), deviceAfter()},
        FaultCase{"SocketOutputRefusedWithForce", [](Workspace &w) { w.makeSocket("out"); }, {{"protect", "--legacy", "pic", "out", "--force", "--password-file", "pw"}}, 3, kNotRegular.c_str(), {{"out", {}}}},
        FaultCase{"SymlinkOutputReplacedNotFollowed", [](Workspace &w) { fs::create_symlink("existing", w.work() / "out"); }, {{"protect", "--legacy", "pic", "out", "--force", "--password-file", "pw"}}, 0, "", {{"out", {kProtectedPic}}, {"existing", {"old"}}}},
        FaultCase{"FileSizeLimitIsAFileError", nullptr, {{"protect", "--legacy", "big", "existing", "--force", "--password-file", "pw"}, kEnglish, 8}, 3, "cannot write \"existing\": File too large; no file was changed", {{"existing", {"old"}}}},
        FaultCase{"FileSizeLimitStopsTheStrongWriter", nullptr, {{"protect", "big", "existing", "--force", "--password-file", "pw"}, kEnglish, 8}, 3, "cannot write \"existing\": File too large; no file was changed", {{"existing", {"old"}}}},
        FaultCase{"FileSizeLimitInChinese", nullptr, {{"protect", "--legacy", "big", "out", "--password-file", "pw"}, kChinese, 8}, 3, "无法写入“out”：文件太大", {}},
        FaultCase{"LongestOutputName", nullptr, {{"protect", "--legacy", "pic", kLongName, "--password-file", "pw"}}, 0, "", {{kLongName, {kProtectedPic}}}},
        FaultCase{"LongestOutputNameReplaced", [](Workspace &w) { writeFile(w.work() / kLongName, "old"); }, {{"protect", "--legacy", "pic", kLongName, "--force", "--password-file", "pw"}}, 0, "", {{kLongName, {kProtectedPic}}}},
        FaultCase{"ProcFileIsReadWhole", nullptr, {{"protect", "--legacy", "/proc/version", "out", "--password-file", "pw"}}, 0, "", {{"out", {protectedText(procVersion(), "pw"), 0444 & ~022}}}},
        FaultCase{"EndlessInputRefused", nullptr, {{"protect", "--legacy", "/dev/zero", "out", "--password-file", "pw"}}, 3, "cannot read \"/dev/zero\": it does not tell its size (a pipe, a device or a system file) and holds more than 16 MiB", {}},
        FaultCase{"CrLfPasswordFile", nullptr, {{"restore", "prot", "out", "--password-file", "pw-crlf"}}, 0, "", {{"out", {kPicture}}}},
        FaultCase{"TabInPasswordFile", nullptr, {{"protect", "--legacy", "pic", "out", "--password-file", "pw-tab"}}, 2, "the password file \"pw-tab\" holds a control character", {}},
        FaultCase{"SecondLineInPasswordFile", nullptr, {{"restore", "prot", "out", "--password-file", "pw-two-lines"}}, 2, "control character", {}},
        FaultCase{"ControlCharacterInChinese", nullptr, {{"protect", "--legacy", "pic", "out", "--password-file", "pw-tab"}, kChinese}, 2, "密码文件“pw-tab”中除末尾的一个换行外还含有控制字符", {}},
        FaultCase{"PrivateInputGivesPrivateOutput", [](Workspace &w) { fs::permissions(w.work() / "pic", fs::perms::owner_read | fs::perms::owner_write); }, {{"protect", "--legacy", "pic", "out", "--password-file", "pw"}}, 0, "", {{"out", {kProtectedPic, 0600}}}},
        FaultCase{"InputBitsMaskedByTheUmask", [](Workspace &w) { fs::permissions(w.work() / "prot", fs::perms::all); }, {{"restore", "prot", "out", "--password-file", "pw"}}, 0, "", {{"out", {kPicture, 0755}}}},
        FaultCase{"ReplacedOutputTakesTheInputsBits", [](Workspace &w) { fs::permissions(w.work() / "pic", fs::perms::owner_read | fs::perms::owner_write); }, {{"protect", "--legacy", "pic", "existing", "--force", "--password-file", "pw"}}, 0, "", {{"existing", {kProtectedPic, 0600}}}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(CliFaults, ProcFileRoundTrips) {
    Workspace workspace;
    const Result protect =
        workspace.run({{"protect", "--legacy", "/proc/version", "out", "--password-file", "pw"}});
    const Result restore = workspace.run({{"restore", "out", "back", "--password-file", "pw"}});
    ASSERT_EQ(protect.status, 0) << protect.err;
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_FALSE(procVersion().empty());
    EXPECT_EQ(readFile(workspace.work() / "back"), procVersion());
}

// Open file descriptors of 'pid' that name something in 'folder' other than
// the listed inputs: the output being written.
bool writesInto(pid_t pid, const fs::path &folder, const std::set<fs::path> &inputs) {
    std::error_code error;
    for (const auto &entry :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error)
            continue;
        if (target.parent_path() == folder && !inputs.contains(target))
            return true;
    }
    return false;
}

// Whether 'child' has not ended yet; it stays to be waited for.
bool stillRunning(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Waits until 'child' has its output open (true), or has ended (false).
bool awaitOutputOpen(pid_t child, const Workspace &workspace, const std::set<fs::path> &inputs) {
    for (;;) {
        if (writesInto(child, workspace.work(), inputs))
            return true;
        if (!stillRunning(child))
            return false;
    }
}

// A large input without disk space behind it: the tool spends a while on it.
fs::path makeSparseInput(const Workspace &workspace) {
    const fs::path input = workspace.work() / "sparse";
    writeFile(input, "");
    fs::resize_file(input, uint64_t{256} << 20);
    return input;
}

// A kill -9 cannot be caught: the output must have no name until complete.
TEST(CliFaults, KilledMidWriteLeavesNoFile) {
    Workspace workspace;
    const fs::path input = makeSparseInput(workspace);
    const pid_t child =
        workspace.start({{"protect", "--legacy", "sparse", "out", "--password-file", "pw"}});
    const bool open = awaitOutputOpen(child, workspace, {input, workspace.work() / "pw"});
    kill(child, SIGKILL);
    const Result r = workspace.finish(child);
    ASSERT_TRUE(open) << "the tool ended before its output was seen open: " << r.err;
    EXPECT_EQ(r.status, 128 + SIGKILL);
    std::set<std::string> expected = Workspace::startingNames();
    expected.insert("sparse");
    EXPECT_EQ(workspace.names(), expected);
}

// A picture that grows while it is copied would give a mixture of two versions.
TEST(CliFaults, InputThatChangesWhileReadIsReported) {
    Workspace workspace;
    const fs::path input = makeSparseInput(workspace);
    const pid_t child =
        workspace.start({{"protect", "--legacy", "sparse", "out", "--password-file", "pw"}});
    const bool open = awaitOutputOpen(child, workspace, {input, workspace.work() / "pw"});
    kill(child, SIGSTOP); // the change lands before the copy can end
    std::ofstream(input, std::ios::binary | std::ios::app) << "more";
    kill(child, SIGCONT);
    const Result r = workspace.finish(child);
    ASSERT_TRUE(open) << "the tool ended before its output was seen open: " << r.err;
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot read \"sparse\": the file changed while it was being read"),
              std::string::npos)
        << r.err;
    std::set<std::string> expected = Workspace::startingNames();
    expected.insert("sparse");
    EXPECT_EQ(workspace.names(), expected);
}

// Reads from the terminal until 'wanted' appears or the child goes quiet.
using cli_test::readUntil;

// Opening a FIFO waits for a writer, as with other tools; on a terminal the
// tool says so first. Then the input is read whole, whatever its size says.
TEST(CliFaults, FifoInputSaysItWaitsThenIsReadWhole) {
    Workspace workspace;
    const fs::path fifo = workspace.work() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(workspace.work().c_str()) != 0)
            _exit(127);
        char *env[] = {const_cast<char *>("LANG=C.UTF-8"), nullptr};
        execle(ROZORAV_CLI_PATH, ROZORAV_CLI_PATH, "protect", "--legacy", "fifo", "out",
               "--password-file", "pw", nullptr, env);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string seen;
    const bool said = readUntil(terminal, seen, "waiting for input: \"fifo\" is a FIFO");
    // The writer's end opens only once the tool has the reading end open.
    int writer = -1;
    while (writer < 0 && stillRunning(child)) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            poll(nullptr, 0, 1);
    }
    ASSERT_GE(writer, 0) << seen;
    EXPECT_EQ(write(writer, kPicture.data(), kPicture.size()),
              static_cast<ssize_t>(kPicture.size()));
    close(writer);
    readUntil(terminal, seen, "\x04never"); // drain until the child closes the terminal
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    close(terminal);
    EXPECT_TRUE(said) << seen;
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << seen;
    EXPECT_EQ(readFile(workspace.work() / "out"), kProtectedPic);
}

} // namespace
