// Runs the built rozorav-cli in a fresh folder per case and checks its exit
// status, its message and the files it leaves.
#include "cli_test_support.h"

#include "strong/strong_format.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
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

using cli_test::protectedText;
using cli_test::separatorBytes;

// 青岚竹影松风 in GBK.
const std::string kChinesePasswordGbk = "\xC7\xE0\xE1\xB0\xD6\xF1\xD3\xB0\xCB\xC9\xB7\xE7";

// What one run of the tool gave. `status` is the exit code, or -1 when the tool did not exit
// normally (a signal, for instance), so such a run matches no row's expected status; `out` and
// `err` are everything it wrote to standard output and error.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

namespace strong = rozorav::protect::strong;

// "ABCDEFG" sealed in the strong format under 青岚竹影松风 (its UTF-8 bytes),
// at libsodium's minimum costs, or at costs below them (its header hash
// recomputed, so that only the costs are wrong).
std::string strongFile(bool belowMinimum) {
    // The same seven bytes as the "pic" fixture, so restoring "strong-zh" is checked against
    // "ABCDEFG" like the legacy cases.
    const std::vector<uint8_t> payload{'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    // The keyring takes the password as UTF-8; "pw-zh" holds the same characters in UTF-8, which
    // is why it opens this file even in the C locale.
    strong::Keyring keyring("青岚竹影松风");
    strong::MemorySource source(payload);
    std::vector<uint8_t> file;
    strong::VectorSink sink(file);
    strong::SealOptions options;
    // Minimum costs keep each sealing and each restore quick while still being costs the tool
    // accepts, which is the line that CostsBelowTheMinimum crosses.
    options.kdf = strong::minimumKdfParams;
    // `strongFile` runs while a `CliFolder` is being built, so this throw leaves that constructor
    // and fails the case that made the folder.
    if (strong::seal(keyring, "pic", source, sink, options) != strong::Error::None)
        throw std::runtime_error("cannot seal");
    // Only the cheap variant is edited; the plain one is used exactly as `seal` wrote it.
    if (belowMinimum) {
        // `at` throws `std::out_of_range` should the sealed file be shorter than fourteen bytes,
        // rather than writing past it.
        file.at(13) = 4; // memory: 4 KiB
        // Puts the 32-byte generic hash of the first 121 bytes into the bytes right after them.
        // The edited header then still passes its integrity check, and the table expects status 4
        // with "below the minimum" for the costs alone.
        crypto_generichash(file.data() + 121, 32, file.data(), 121, nullptr, 0);
    }
    // Copied into a `std::string` because `writeFile` and `readFile` work on strings of bytes.
    return std::string(file.begin(), file.end());
}

// A fresh folder holding the files that the cases name.
class CliFolder : public cli_test::ScratchFolder {
  public:
    // Every case gets its own folder holding the same fixtures, so a case that writes, replaces or
    // removes files cannot change what another case sees.
    CliFolder() : ScratchFolder("rozorav-cli-test") {
        writeFile(work_ / "pic", "ABCDEFG");
        // "ABCDEFG" protected under "pw"; the "pw" file below opens it, because the tool strips
        // its trailing newline.
        writeFile(work_ / "prot", protectedText("ABCDEFG", "pw"));
        // Protected under the GBK bytes of the password. ChinesePasswordRestores opens it with the
        // UTF-8 file "pw-zh", so the tool must turn a UTF-8 password into GBK for this format.
        writeFile(work_ / "prot-zh", protectedText("ABCDEFG", kChinesePasswordGbk));
        // Edge inputs: an empty password here, then an empty picture and a one-byte picture, which
        // the table expects to restore to "" and "Z".
        writeFile(work_ / "prot-empty-pw", protectedText("ABCDEFG", ""));
        writeFile(work_ / "prot-0", protectedText("", "pw"));
        writeFile(work_ / "prot-1", protectedText("Z", "pw"));
        // The picture itself starts with the separator that "pw" makes, so the protected file
        // holds that separator twice; SeparatorTwiceIsRefused expects restore to fail rather than
        // pick one of them.
        writeFile(work_ / "prot-twice",
                  protectedText(separatorBytes("pw") + "..........................", "pw"));
        // Cut into "0123456789a" and "b@#$---@#$pw": with the password "pw" the
        // tail's end and the separator would form a second separator.
        writeFile(work_ / "pic-overlap", "0123456789ab@#$---@#$pw");
        // Ten bytes, the separator for "pw", then ten bytes: the separator spans the cut, and
        // SeparatorAcrossTheCutIsProtected expects protect to accept it and give what
        // `protectedText` gives.
        writeFile(work_ / "pic-across", "0123456789" + separatorBytes("pw") + "0123456789");
        // One trailing newline is taken off, but only one: OnlyOneTrailingNewlineRemoved shows
        // that "pw\n\n" leaves a control character in the password.
        writeFile(work_ / "pw", "pw\n");
        writeFile(work_ / "pw-zh", "青岚竹影松风\n");
        // A UTF-8 byte order mark before the text; the table expects it dropped for both formats.
        writeFile(work_ / "pw-zh-bom", "\xEF\xBB\xBF青岚竹影松风\n");
        // GBK bytes are not valid UTF-8, so the tool refuses this file with status 2 before any
        // password is tried.
        writeFile(work_ / "pw-gbk", kChinesePasswordGbk + "\n");
        // Static, so the key derivation inside `seal` runs once per process and not once for each
        // of the many folders.
        static const std::string strong = strongFile(false);
        static const std::string cheap = strongFile(true);
        writeFile(work_ / "strong-zh", strong);
        writeFile(work_ / "strong-too-cheap", cheap);
        // A character that GBK cannot hold, so PasswordOutsideGbk expects legacy protect to refuse
        // it with a message naming GBK.
        writeFile(work_ / "pw-emoji", "\xF0\x9F\x98\x80\n");
        // An empty file gives an empty password, which restore accepts and protect refuses.
        writeFile(work_ / "pw-empty", "");
        // Cases that must not overwrite it check that it still holds "old".
        writeFile(work_ / "existing", "old");
        fs::create_directory(work_ / "folder");
        // A second name for the same file; a check that only compared names would miss it, and
        // HardLinkIsTheSameFile expects "same file" and the content still "ABCDEFG".
        fs::create_hard_link(work_ / "pic", work_ / "pic-hardlink");
        // Its name looks like an option, for the "--" and "./" cases.
        writeFile(work_ / "-dash.jpg", "ABCDEFG");
        // Already there, so `--each` on "pic" skips it and it keeps "old".
        writeFile(work_ / "pic.rzv", "old");
        // A folder for --each: a picture, a protected file, a subfolder and
        // a link back to it that a walk must not follow.
        fs::create_directories(work_ / "album" / "sub");
        writeFile(work_ / "album" / "a.jpg", "AAAA");
        writeFile(work_ / "album" / "b.jpg.rzv", protectedText("BB", "pw"));
        writeFile(work_ / "album" / "sub" / "c.jpg", "CCCC");
        // The link target "sub" is relative and so resolves to album/sub. A recursive walk that
        // followed it would meet c.jpg twice, and the summary would no longer read "2 protected".
        fs::create_directory_symlink("sub", work_ / "album" / "link");
        // Reached as "./pic-symlink", so a plain comparison of names would not show it to be
        // "pic".
        fs::create_symlink("pic", work_ / "pic-symlink");
    }
    // Runs the tool in the work folder with only the given locale variables,
    // no controlling terminal, and stdinText as its standard input.
    Result run(const std::vector<std::string> &args, const std::vector<std::string> &locale,
               const std::string &stdinText) const {
        // Standard input is always a regular file, even when empty, so the tool never sees a
        // terminal on it.
        writeFile(root_ / "stdin", stdinText);
        const pid_t child = fork();
        if (child == 0) {
            // A new session has no controlling terminal, so the tool has nowhere to ask for a
            // password; NoTerminalForThePassword and FolderWithNothingToDoIsNoted depend on this.
            setsid();
            // In the child, `_exit` skips the destructors and test framework state copied by
            // `fork`; 127 matches no expected status.
            if (chdir(work_.c_str()) != 0)
                _exit(127);
            redirect((root_ / "stdin").c_str(), O_RDONLY, STDIN_FILENO);
            // Truncated on each run, so `Result` holds this run's output only.
            redirect((root_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
            redirect((root_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
            std::vector<char *> argv{const_cast<char *>(ROZORAV_CLI_PATH)};
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            // Only `PATH` and the given locale variables reach the tool, so its language and
            // character handling follow the row's `locale` alone.
            std::vector<std::string> envStrings{"PATH=/usr/bin:/bin"};
            envStrings.insert(envStrings.end(), locale.begin(), locale.end());
            std::vector<char *> env;
            for (auto &e : envStrings)
                env.push_back(e.data());
            env.push_back(nullptr);
            execve(ROZORAV_CLI_PATH, argv.data(), env.data());
            _exit(127);
        }
        int wstatus = 0;
        // The wait has no time limit: a tool that hangs holds the test.
        waitpid(child, &wstatus, 0);
        Result r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        // Read only after the tool has ended, so everything it wrote has reached the files.
        r.out = readFile(root_ / "stdout");
        r.err = readFile(root_ / "stderr");
        return r;
    }

    // Names in the work folder that begin with '.': temporary files left behind.
    std::vector<std::string> hiddenFiles() const {
        // Looks only at the top level of the work folder, not in "album" or other subfolders.
        std::vector<std::string> hidden;
        for (const auto &entry : fs::directory_iterator(work_))
            if (entry.path().filename().string().starts_with("."))
                hidden.push_back(entry.path().filename().string());
        return hidden;
    }
};

// The text that, in the legacy format, stands on each side of the password (see `kProtectedPic`).
const std::string kMarker = "@#$---@#$";
const std::vector<std::string> kEnglish{"LANG=C.UTF-8"};
// Messages follow `LANG`, while `LC_CTYPE` sets the character-type category to C.UTF-8 on its own.
const std::vector<std::string> kChinese{"LANG=zh_CN.UTF-8", "LC_CTYPE=C.UTF-8"};

// Rows are filled by position, so the fields keep this order; the defaults let most rows end after
// `content`.
struct CliCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    // `find("")` always returns 0, so an empty needle passes that check, and the emptiness check
    // in the test then requires standard error to be empty.
    const char *stderrHas;              // a piece of the message; "" when none is expected
    // `nullptr` skips the file check altogether.
    const char *file;                   // a file in the work folder to check afterwards
    std::optional<std::string> content; // what it must hold; nullopt: it must not exist
    std::string stdinText = "";
    std::vector<std::string> locale = kEnglish;
    // The empty default matches any output.
    const char *stdoutHas = "";
};

// Lets the test framework print a failing row by its name instead of dumping its bytes.
void PrintTo(const CliCase &c, std::ostream *os) {
    *os << c.name;
}

class CliCases : public testing::TestWithParam<CliCase> {};

// Each row runs the tool once in a new folder, then checks the status, both streams and the named
// file.
TEST_P(CliCases, ExitStatusMessageAndFiles) {
    const CliCase &c = GetParam();
    CliFolder folder;
    const Result r = folder.run(c.args, c.locale, c.stdinText);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    // Standard error must be empty exactly when the row expects no message, so a successful run
    // that also prints warnings fails.
    EXPECT_EQ(r.err.empty(), std::string(c.stderrHas).empty()) << r.err;
    EXPECT_NE(r.out.find(c.stdoutHas), std::string::npos) << r.out;
    if (c.file != nullptr) {
        const fs::path path = folder.work() / c.file;
        // A value means the file must hold exactly those bytes; `nullopt` means the file must not
        // exist.
        if (c.content) {
            EXPECT_EQ(readFile(path), *c.content);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
    }
    // No file starting with '.' may remain at the top of the work folder, in success or in
    // failure.
    EXPECT_TRUE(folder.hiddenFiles().empty());
    // The source picture is never changed, whatever the case does.
    EXPECT_EQ(readFile(folder.work() / "pic"), "ABCDEFG");
}

// For "ABCDEFG" and "pw": the last four bytes "DEFG", the marker, the password, the marker, then
// the first three bytes "ABC".
const std::string kProtectedPic = "DEFG" + kMarker + "pw" + kMarker + "ABC";

// One row per case: name, arguments, exit status, part of the message, file to
// check and its content, then standard input, locale and part of the output.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CliCases,
    testing::Values(
        CliCase{"ProtectWritesTailSeparatorHead", {"protect", "--legacy", "pic", "out", "--password-file", "pw"}, 0, "", "out", kProtectedPic},
        CliCase{"RestoreGivesThePictureBack", {"restore", "prot", "out", "--password-file", "pw"}, 0, "", "out", "ABCDEFG"},
        CliCase{"PasswordFromStandardInput", {"restore", "prot", "out", "--password-file", "-"}, 0, "", "out", "ABCDEFG", "pw\n"},
        CliCase{"PasswordFileWithoutNewline", {"restore", "prot", "out", "--password-file=-"}, 0, "", "out", "ABCDEFG", "pw"},
        CliCase{"OnlyOneTrailingNewlineRemoved", {"restore", "prot", "out", "--password-file", "-"}, 2, "control character", "out", std::nullopt, "pw\n\n"},
        CliCase{"WrongPassword", {"restore", "prot", "out", "--password-file", "-"}, 1, "does not fit \"prot\"", "out", std::nullopt, "px\n"},
        CliCase{"BlankMakesADifferentPassword", {"restore", "prot", "out", "--password-file", "-"}, 1, "does not fit", "out", std::nullopt, " pw\n"},
        CliCase{"NeverProtectedFile", {"restore", "pic", "out", "--password-file", "pw"}, 4, "\"pic\" is not a protected file", "out", std::nullopt},
        CliCase{"SeparatorTwiceIsRefused", {"restore", "prot-twice", "out", "--password-file", "pw"}, 1, "does not fit", "out", std::nullopt},
        CliCase{"EmptyPictureRestores", {"restore", "prot-0", "out", "--password-file", "pw"}, 0, "", "out", ""},
        CliCase{"OneBytePictureRestores", {"restore", "prot-1", "out", "--password-file", "pw"}, 0, "", "out", "Z"},
        CliCase{"NeverRestorableIsRefused", {"protect", "--legacy", "pic-overlap", "out", "--password-file", "pw"}, 1, "could never be restored: the picture \"pic-overlap\"", "out", std::nullopt},
        CliCase{"NeverRestorableLeavesOutputAsItWas", {"protect", "--legacy", "pic-overlap", "existing", "--force", "--password-file", "pw"}, 1, "用这个密码保护后的文件将无法还原（图片“pic-overlap”", "existing", "old", "", kChinese},
        CliCase{"SeparatorAcrossTheCutIsProtected", {"protect", "--legacy", "pic-across", "out", "--password-file", "pw"}, 0, "", "out",
                protectedText("0123456789" + separatorBytes("pw") + "0123456789", "pw")},
        CliCase{"ChinesePasswordStoredAsGbk", {"protect", "--legacy", "pic", "out", "--password-file", "pw-zh"}, 0, "", "out",
                "DEFG" + kMarker + "\xC7\xE0\xE1\xB0\xD6\xF1\xD3\xB0\xCB\xC9\xB7\xE7" + kMarker + "ABC"},
        CliCase{"ChinesePasswordRestores", {"restore", "prot-zh", "out", "--password-file", "pw-zh"}, 0, "", "out", "ABCDEFG"},
        CliCase{"Utf8PasswordFileInTheCLocale", {"restore", "prot-zh", "out", "--password-file", "pw-zh"}, 0, "", "out", "ABCDEFG", "", {"LC_ALL=C"}},
        CliCase{"StrongTakesTheFilesUtf8InTheCLocale", {"restore", "strong-zh", "out", "--password-file", "pw-zh"}, 0, "", "out", "ABCDEFG", "", {"LC_ALL=C"}},
        CliCase{"ByteOrderMarkIsNoPartOfThePassword", {"restore", "strong-zh", "out", "--password-file", "pw-zh-bom"}, 0, "", "out", "ABCDEFG"},
        CliCase{"ByteOrderMarkRemovedForLegacy", {"protect", "--legacy", "pic", "out", "--password-file", "pw-zh-bom"}, 0, "", "out",
                "DEFG" + kMarker + kChinesePasswordGbk + kMarker + "ABC"},
        CliCase{"GbkPasswordFileRefused", {"restore", "prot-zh", "out", "--password-file", "pw-gbk"}, 2, "the password file \"pw-gbk\" is not UTF-8 text", "out", std::nullopt},
        CliCase{"GbkPasswordFileRefusedInChinese", {"restore", "prot-zh", "out", "--password-file", "pw-gbk"}, 2, "密码文件“pw-gbk”不是 UTF-8 文本", "out", std::nullopt, "", kChinese},
        CliCase{"CostsBelowTheMinimum", {"restore", "strong-too-cheap", "out", "--password-file", "pw-zh"}, 4, "asks for key derivation costs below the minimum", "out", std::nullopt},
        CliCase{"PasswordOutsideGbk", {"protect", "--legacy", "pic", "out", "--password-file", "pw-emoji"}, 2, "GBK", "out", std::nullopt},
        CliCase{"EmptyPasswordNotForProtect", {"protect", "--legacy", "pic", "out", "--password-file", "pw-empty"}, 2, "empty", "out", std::nullopt},
        CliCase{"PasswordHoldingTheMarkerNotForProtect", {"protect", "--legacy", "pic", "out", "--password-file", "-"}, 1, "must not hold \"@#$---@#$\"", "out", std::nullopt, "x@#$---@#$y\n"},
        CliCase{"PasswordHoldingTheMarkerLeavesOutputAsItWas", {"protect", "--legacy", "pic", "existing", "--force", "--password-file", "-"}, 1, "密码中不能含有 @#$---@#$，请换一个密码。", "existing", "old", "x@#$---@#$y\n", kChinese},
        CliCase{"EmptyPasswordRestores", {"restore", "prot-empty-pw", "out", "--password-file", "pw-empty"}, 0, "", "out", "ABCDEFG"},
        CliCase{"ExistingOutputRefused", {"protect", "--legacy", "pic", "existing", "--password-file", "pw"}, 2, "already exists", "existing", "old"},
        CliCase{"ForceReplacesOutput", {"--force", "protect", "--legacy", "pic", "existing", "--password-file", "pw"}, 0, "", "existing", kProtectedPic},
        CliCase{"SameNameRefused", {"protect", "--legacy", "pic", "pic", "--force", "--password-file", "pw"}, 2, "same file", nullptr, std::nullopt},
        CliCase{"HardLinkIsTheSameFile", {"protect", "--legacy", "pic", "pic-hardlink", "--force", "--password-file", "pw"}, 2, "same file", "pic-hardlink", "ABCDEFG"},
        CliCase{"SymlinkIsTheSameFile", {"protect", "--legacy", "pic", "./pic-symlink", "--force", "--password-file", "pw"}, 2, "same file", "pic-symlink", "ABCDEFG"},
        CliCase{"MissingInput", {"protect", "--legacy", "missing", "out", "--password-file", "pw"}, 3, "cannot read \"missing\": No such file", "out", std::nullopt},
        CliCase{"InputIsAFolder", {"restore", "folder", "out", "--password-file", "pw"}, 3, "cannot read \"folder\": it is a folder", "out", std::nullopt},
        CliCase{"OutputIsAFolder", {"protect", "--legacy", "pic", "folder", "--force", "--password-file", "pw"}, 3, "cannot write \"folder\": it is a folder", nullptr, std::nullopt},
        CliCase{"OutputFolderMissing", {"protect", "--legacy", "pic", "nowhere/out", "--password-file", "pw"}, 3, "cannot write \"nowhere/out\"", "nowhere", std::nullopt},
        CliCase{"PasswordFileMissing", {"protect", "--legacy", "pic", "out", "--password-file", "nopw"}, 3, "cannot read \"nopw\"", "out", std::nullopt},
        CliCase{"NoTerminalForThePassword", {"protect", "--legacy", "pic", "out"}, 2, "--password-file", "out", std::nullopt},
        CliCase{"PasswordNeverFromArguments", {"protect", "--legacy", "pic", "out", "--password", "pw"}, 2, "never taken from the command line", "out", std::nullopt},
        CliCase{"NoCommand", {}, 2, "no command", nullptr, std::nullopt},
        CliCase{"UnknownCommand", {"scramble", "pic", "out"}, 2, "unknown command \"scramble\"", "out", std::nullopt},
        CliCase{"MissingOutputName", {"protect", "--legacy", "pic", "--password-file", "pw"}, 2, "two file names", nullptr, std::nullopt},
        CliCase{"UnknownOption", {"protect", "--legacy", "pic", "out", "--frobnicate"}, 2, "unknown option \"--frobnicate\"", "out", std::nullopt},
        CliCase{"OptionWithoutValue", {"protect", "--legacy", "pic", "out", "--password-file"}, 2, "needs a file name", "out", std::nullopt},
        CliCase{"Help", {"--help"}, 0, "", nullptr, std::nullopt, "", kEnglish, "Usage: rozorav-cli protect INPUT OUTPUT"},
        CliCase{"Version", {"--version"}, 0, "", nullptr, std::nullopt, "", kEnglish, "rozorav-cli 1.0.0.0\n"},
        CliCase{"ChineseMessages", {"protect", "--legacy", "missing", "out", "--password-file", "pw"}, 3, "无法读取“missing”：文件或文件夹不存在", "out", std::nullopt, "", kChinese},
        CliCase{"ChineseWrongPassword", {"restore", "prot", "out", "--password-file", "pw-zh"}, 1, "密码错误", "out", std::nullopt, "", kChinese},
        CliCase{"ChineseHelp", {"--help"}, 0, "", nullptr, std::nullopt, "", kChinese, "用法：rozorav-cli protect"},
        // The command-line conventions: "-", "--", folders for --each, skips.
        CliCase{"DashOutputOfRestoreIsStandardOutput", {"restore", "prot", "-", "--password-file", "pw"}, 0, "", "-", std::nullopt, "", kEnglish, "ABCDEFG"},
        CliCase{"FileNamedDashIsDotSlashDash", {"restore", "prot", "./-", "--password-file", "pw"}, 0, "", "-", "ABCDEFG"},
        CliCase{"DashIsNoRestoreInput", {"restore", "-", "out", "--password-file", "pw"}, 2, "\"-\" stands for standard input only as the INPUT of protect", "out", std::nullopt, "ABCDEFG"},
        CliCase{"DashIsNoProtectOutput", {"protect", "pic", "-", "--password-file", "pw"}, 2, "and for standard output only as the OUTPUT of restore", "-", std::nullopt},
        CliCase{"DashIsRefusedWithEach", {"restore", "--each", "prot", "-", "--password-file", "pw"}, 2, "cannot be used with --each", "prot.restored", std::nullopt},
        CliCase{"StandardInputGivesOneThingOnly", {"protect", "-", "out", "--password-file", "-"}, 2, "standard input cannot give both the password and the file", "out", std::nullopt, "pw\n"},
        CliCase{"LegacyNeedsAFile", {"protect", "--legacy", "-", "out", "--password-file", "pw"}, 2, "the legacy format needs the whole picture", "out", std::nullopt, "ABCDEFG"},
        CliCase{"DashedNameAfterDoubleDash", {"protect", "--legacy", "--password-file", "pw", "--", "-dash.jpg", "out"}, 0, "", "out", kProtectedPic},
        CliCase{"DashedNameAsDotSlash", {"protect", "--legacy", "./-dash.jpg", "out", "--password-file", "pw"}, 0, "", "out", kProtectedPic},
        CliCase{"DashedNameWithoutDoubleDash", {"protect", "--legacy", "-dash.jpg", "out", "--password-file", "pw"}, 2,
                "unknown option \"-dash.jpg\" (see --help); for a file of that name, put \"--\" before it or write \"./-dash.jpg\"", "out", std::nullopt},
        CliCase{"DashedNameWithoutDoubleDashInChinese", {"protect", "--legacy", "--each", "pic", "-dash.jpg", "--password-file", "pw"}, 2,
                "未知选项“-dash.jpg”（见 --help）；如果这是文件名，请在它前面加上“--”，或写作“./-dash.jpg”", "-dash.jpg.rzv", std::nullopt, "", kChinese},
        CliCase{"EachWithDashedName", {"protect", "--legacy", "--each", "--password-file", "pw", "--", "-dash.jpg"}, 0, "", "-dash.jpg.rzv", kProtectedPic},
        CliCase{"HelpTellsOfDoubleDash", {"--help"}, 0, "", nullptr, std::nullopt, "", kEnglish, "  --                    ends the options"},
        CliCase{"HelpTellsStreamedBytesStay", {"--help"}, 0, "", nullptr, std::nullopt, "", kEnglish, "written cannot be taken back"},
        CliCase{"EachTakesAFoldersFiles", {"protect", "--legacy", "--each", "album", "--password-file", "pw"}, 0, "", "album/a.jpg.rzv", protectedText("AAAA", "pw")},
        CliCase{"EachLeavesSubfoldersAlone", {"protect", "--legacy", "--each", "album", "--password-file", "pw"}, 0, "", "album/sub/c.jpg.rzv", std::nullopt},
        // Two files: neither b.jpg.rzv, protected already, nor c.jpg again through the link.
        CliCase{"RecursiveWalksSubfoldersNotLinks", {"protect", "--legacy", "--each", "album", "--recursive", "--password-file", "pw"}, 0, "", "album/sub/c.jpg.rzv",
                protectedText("CCCC", "pw"), "", kEnglish, "2 protected, 0 skipped, 0 failed"},
        // a.jpg is no protected file: had it been tried, the status would be 4.
        CliCase{"RestoreEachTakesProtectedFilesOnly", {"restore", "--each", "album", "--password-file", "pw"}, 0, "", "album/b.jpg", "BB"},
        // Nothing to do: the password is not even asked (there is no terminal to ask it on).
        CliCase{"FolderWithNothingToDoIsNoted", {"restore", "--each", "folder"}, 0, "\"folder\" holds no protected file (*.rzv) to restore", nullptr, std::nullopt},
        CliCase{"RecursiveOnlyWithEach", {"protect", "--recursive", "pic", "out", "--password-file", "pw"}, 2, "--recursive is for --each", "out", std::nullopt},
        CliCase{"SkipNamesItsInput", {"protect", "--legacy", "--each", "pic", "--password-file", "pw"}, 0, "rozorav-cli: pic: \"pic.rzv\" already exists; skipped", "pic.rzv", "old"},
        CliCase{"SkipNamesItsInputInChinese", {"protect", "--legacy", "--each", "pic", "--password-file", "pw"}, 0, "rozorav-cli: pic：“pic.rzv”已存在，已跳过", "pic.rzv", "old", "", kChinese}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --remove-original: the picture goes once its protected file, read back,
// gives it again; the summary counts it. Only for protect from files.
TEST(RozoravCli, RemoveOriginalAfterAVerifiedProtect) {
    // Cases for `--remove-original`, each run in its own folder.
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        bool removed;          // album/a.jpg gone
        // Which stream is searched depends on `status` (see the check below).
        const char *outputHas; // on standard output, or on standard error when it fails
    };
    const Case cases[] = {
        // One file: quiet on success, as without the option.
        {"strong", {"protect", "album/a.jpg", "out.rzv"}, 0, true, ""},
        {"legacy", {"protect", "--legacy", "album/a.jpg", "out.rzv"}, 0, true, ""},
        {"each", {"protect", "--each", "album"}, 0, true,
         "1 protected, 0 skipped, 0 failed; 1 originals removed"},
        {"notForRestore", {"restore", "album/b.jpg.rzv", "out"}, 2, false,
         "--remove-original is for protect"},
        {"notFromStandardInput", {"protect", "-", "out.rzv"}, 2, false,
         "--remove-original is for protect"},
    };
    // A new folder per case, so a.jpg is there again for each one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        std::vector<std::string> args = c.args;
        // The option and the password file are appended after each case's own arguments.
        args.insert(args.end(), {"--remove-original", "--password-file", "pw"});
        // Standard input holds "AAAA" so that the case reading from "-" has something to read.
        const Result r = folder.run(args, kEnglish, "AAAA");
        EXPECT_EQ(r.status, c.status) << r.err;
        // Standard output is searched on success and standard error otherwise; an empty
        // `outputHas` matches any text.
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.outputHas), std::string::npos)
            << r.out << r.err;
        EXPECT_EQ(fs::exists(folder.work() / "album" / "a.jpg"), !c.removed);
        // When the original is gone, its protected file must exist: album/a.jpg.rzv for the
        // `--each` case, out.rzv for the others.
        if (c.removed)
            EXPECT_TRUE(fs::exists(folder.work() / (c.name == std::string("each")
                                                        ? "album/a.jpg.rzv"
                                                        : "out.rzv")));
    }
}

// copy_file_range refuses to copy between different kinds of filesystem; the
// tool must then copy through its own buffer.
TEST(RozoravCli, InputOnAnotherFilesystemIsCopiedAsWell) {
    // `/dev/shm` is the other filesystem used here; without it the test is skipped.
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    CliFolder folder;
    // The process id keeps concurrent runs from sharing one input file.
    const fs::path input = fs::path("/dev/shm") / ("rozorav-cli-test-" + std::to_string(getpid()));
    // 3 MiB of data.
    std::string picture(3 << 20, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7919 % 251);
    writeFile(input, picture);
    const Result r = folder.run(
        {"protect", "--legacy", input.string(), "out", "--password-file", "pw"}, kEnglish, "");
    const Result back =
        folder.run({"restore", "out", "back", "--password-file", "pw"}, kEnglish, "");
    // Removed before any assertion can return, so a failure does not leave the file in /dev/shm.
    fs::remove(input);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(back.status, 0) << back.err;
    // Both directions are checked: the protected bytes equal the in-process `protectedText`, and
    // restoring them gives the picture back.
    EXPECT_EQ(readFile(folder.work() / "out"), protectedText(picture, "pw"));
    EXPECT_EQ(readFile(folder.work() / "back"), picture);
}

// Types on a pseudo-terminal as a user would: the password is asked twice
// and never echoed.
struct TypedCase {
    // `first` answers "Password: " and `second` answers "Repeat the password: ".
    const char *name;
    std::string first;
    std::string second;
    int status;
};

// Prints a failing case by its name.
void PrintTo(const TypedCase &c, std::ostream *os) {
    *os << c.name;
}

class TypedPassword : public testing::TestWithParam<TypedCase> {};

// Reads from the terminal until 'wanted' appears or the child goes quiet.
using cli_test::readUntil;

TEST_P(TypedPassword, IsAskedTwiceWithoutEcho) {
    const TypedCase &c = GetParam();
    CliFolder folder;
    int terminal = -1;
    // `forkpty` gives the child a new session with the pseudo-terminal as its controlling terminal
    // and standard streams.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(folder.work().c_str()) != 0)
            _exit(127);
        // Only `LANG` is set, so the prompts are the English ones waited for below.
        char *env[] = {const_cast<char *>("LANG=C.UTF-8"), nullptr};
        // No `--password-file`, so the tool must ask on the terminal.
        execle(ROZORAV_CLI_PATH, ROZORAV_CLI_PATH, "protect", "--legacy", "pic", "out", nullptr,
               env);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string seen;
    // Fails if the prompt never comes.
    ASSERT_TRUE(readUntil(terminal, seen, "Password: ")) << seen;
    // The newline ends the line, and the tool reads it as the first answer.
    ASSERT_EQ(write(terminal, (c.first + "\n").data(), c.first.size() + 1),
              static_cast<ssize_t>(c.first.size() + 1));
    ASSERT_TRUE(readUntil(terminal, seen, "Repeat the password: ")) << seen;
    ASSERT_EQ(write(terminal, (c.second + "\n").data(), c.second.size() + 1),
              static_cast<ssize_t>(c.second.size() + 1));
    readUntil(terminal, seen, "\x04never"); // drain until the child closes the terminal
    int wstatus = 0;
    // The child is reaped before the terminal is closed.
    waitpid(child, &wstatus, 0);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), c.status) << seen;
    // `seen` holds everything the terminal showed, so neither answer may appear in it: echo stayed
    // off for both.
    EXPECT_EQ(seen.find(c.first), std::string::npos) << seen;
    EXPECT_EQ(seen.find(c.second), std::string::npos) << seen;
    if (c.status == 0) {
        // The protected file must be the one `protectedText` makes with the typed password.
        EXPECT_EQ(readFile(folder.work() / "out"), protectedText("ABCDEFG", c.first));
    } else {
        // When the answers differ (status 2), no output file is made.
        EXPECT_FALSE(fs::exists(folder.work() / "out"));
    }
}

// Two cases: the same answer twice succeeds; answers that differ by one character end with status
// 2.
INSTANTIATE_TEST_SUITE_P(Table, TypedPassword,
                         testing::Values(TypedCase{"SameTwice", "s3cret", "s3cret", 0},
                                         TypedCase{"Differ", "s3cret", "s3cre7", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
