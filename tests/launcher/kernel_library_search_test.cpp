// The launcher as a user's machine runs it: a copy of the launcher in a
// scratch folder, fake kernel libraries beside it or in an install folder
// named by the per-user registry, a scratch HOME and XDG_CONFIG_HOME. Each row
// checks the exit status, everything written on standard output and standard
// error (the fakes tell when they are loaded, asked, started and unloaded)
// and the error dialog. Then the two options the launcher answers itself.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The five kinds of file that put() can place as a kernel library: the three fakes, a plain text
// file, and the real kernel library.
enum class Module { valid, bare, refuse, notSharedObject, real };

// Gives the tag that a fake of this kind writes in its brackets. notSharedObject and real never
// print such a line, so they fall through to "?", and no expectation uses that.
const char *kindName(Module module) {
    switch (module) {
    case Module::valid:
        return "valid";
    case Module::bare:
        return "bare";
    case Module::refuse:
        return "refuse";
    case Module::notSharedObject:
    case Module::real:
        break;
    }
    return "?";
}

// The launcher's failure line on standard error. Every row expecting status 255 ends its standard
// error with exactly this text.
const std::string failure =
    "Error: Not found the kernel library or the kernel library is invalid!\n";

std::string said(Module module, const std::string &what) {
    // Rebuilds one line exactly as the fake's tell() writes it, so an expected text can be
    // compared byte for byte with the captured standard error.
    return std::string("[fake ") + kindName(module) + "] " + what + "\n";
}

std::string loaded(Module module, const std::string &path) {
    // The line the fake's constructor writes; `path` must be the full path that dladdr reports for
    // the library the launcher actually loaded.
    return said(module, "loaded from " + path);
}

// The whole story of a valid library at `path` that starts and returns.
std::string ranValid(const std::string &path) {
    // Order of the lines: the constructor runs at load time, then GetStartUp reports the key the
    // launcher passed, then the start routine reports that the first four bytes matched and that
    // no descriptor on the Install folder is still open, and finally the destructor runs once the
    // launcher frees the library.
    return loaded(Module::valid, path) + said(Module::valid, "asked with 1000") +
           said(Module::valid, "started with the program image, open install keys 0") +
           said(Module::valid, "unloaded");
}

std::string readFile(const fs::path &file) {
    // Binary mode keeps the bytes unchanged, so standard error, standard output and the dialog
    // record compare exactly.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path &file, const std::string &content) {
    // Parent folders are created first, and trunc makes a second write replace the earlier content
    // rather than extend it.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// The dialog script writes its own name and then each argument, one per line, so this is zenity's
// name followed by the arguments the launcher must pass.
const std::string zenityRecord =
    "zenity\n--error\n--title=Error\n--text=Not found the kernel "
    "library or the kernel library is invalid!\n--no-markup\n--no-wrap\n";
// The same layout for xmessage, the program used when zenity cannot be found.
const std::string xmessageRecord =
    "xmessage\n-title\nError\n-center\n-buttons\nOK:0\n-default\nOK\n"
    "Not found the kernel library or the kernel library is invalid!\n";

// A scratch world for one launcher run; removed afterwards.
struct Sandbox {
    // root is the mkdtemp folder holding everything else. app holds the launcher copy, runtime is
    // the install folder that rows name, home and config become HOME and XDG_CONFIG_HOME, and
    // tools is the only PATH entry.
    fs::path root, app, runtime, home, config, tools;
    // Rows may point this at a link, or at a copy in another folder.
    fs::path launch;                        // what is started
    std::vector<std::string> arguments;     // after the program's name
    // Passed as the complete envp, so nothing from the test's own environment reaches the
    // launcher; DISPLAY is absent unless a row sets it.
    std::map<std::string, std::string> env; // the launcher's whole environment
    // When set, run() does not read standard output back, so Run::output stays empty.
    std::string outputFile;                 // standard output; in the sandbox if empty

    Sandbox() {
        std::string pattern = (fs::path(testing::TempDir()) / "launcher-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's writable buffer;
        // each test gets a fresh root.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        app = root / "app";
        runtime = root / "runtime";
        home = root / "home";
        config = root / "config";
        tools = root / "tools";
        for (const fs::path &folder : {app, runtime, home, config, tools})
            fs::create_directories(folder);
        installLauncher(app);
        addDialogProgram("zenity");
        addDialogProgram("xmessage");
        env = {{"HOME", home.string()},
               {"XDG_CONFIG_HOME", config.string()},
               {"PATH", tools.string()},
               {"DIALOG_RECORD", dialogRecord().string()}};
    }
    ~Sandbox() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Both copies would remove the same root, so copying is not allowed.
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    void installLauncher(const fs::path &folder) {
        fs::create_directories(folder);
        // The copy keeps the name rozorav, and the launcher looks for kcore.rtl beside this copy.
        // overwrite_existing lets a row install the launcher again, in a longer folder.
        launch = folder / "rozorav";
        fs::copy_file(LAUNCHER_UNDER_TEST, launch, fs::copy_options::overwrite_existing);
    }

    // A dialog program that records how it was started, once it has made
    // the launcher wait a little.
    void addDialogProgram(const std::string &name) {
        const fs::path script = tools / name;
        writeFile(
            script,
            "#!/bin/sh\n/bin/sleep 0.3\nprintf '%s\\n' \"${0##*/}\" \"$@\" > \"$DIALOG_RECORD\"\n");
        // Setting owner_all makes the script executable for the owner only.
        fs::permissions(script, fs::perms::owner_all);
    }

    // Kept outside tools; run() reads it only when it exists, so an empty dialog means no record
    // was written.
    fs::path dialogRecord() const { return root / "dialog"; }
    // The per-user registry is a tree of folders under the config folder, and a value is a file
    // inside the key folder.
    fs::path installKey() const { return config / "Ravodir" / "Runtime" / "Install"; }

    // Each kind is copied from its built file; overwrite_existing lets a row replace a file that
    // is already there.
    void put(Module module, const fs::path &file) const {
        fs::create_directories(file.parent_path());
        switch (module) {
        case Module::valid:
            fs::copy_file(FAKE_VALID, file, fs::copy_options::overwrite_existing);
            break;
        case Module::bare:
            fs::copy_file(FAKE_BARE, file, fs::copy_options::overwrite_existing);
            break;
        case Module::refuse:
            fs::copy_file(FAKE_REFUSE, file, fs::copy_options::overwrite_existing);
            break;
        case Module::notSharedObject:
            writeFile(file, "this is not a shared object\n");
            break;
        case Module::real:
            fs::copy_file(REAL_KERNEL, file, fs::copy_options::overwrite_existing);
            break;
        }
    }

    // The install folder value, written as a user would with echo.
    void setInstallPath(const std::string &value) const {
        // The trailing newline matches what echo writes, so the rows that succeed show the
        // launcher reading the value without it.
        writeFile(installKey() / "Path", value + "\n");
    }

    // A folder under the sandbox whose path text, trailing '/' included when
    // `slash`, is exactly `length` characters long.
    std::string folderOfLength(std::size_t length, bool slash) const {
        std::string path = (root / "deep").string();
        // Worked example: with root/deep 40 characters long and length 258 plus a slash, target is
        // 257. The loop adds 101, then 101, then 15 characters (141, 242, 257), and the slash
        // makes 258. The rule on the next lines stops a last step of one character, which would be
        // a lone '/' naming an empty folder. If root/deep is already longer than target, the path
        // comes back unchanged and longer.
        const std::size_t target = length - (slash ? 1 : 0);
        while (path.size() < target) {
            // Each step adds a '/' and at most 100 'd's, which keeps every folder name short.
            std::size_t take = std::min<std::size_t>(target - path.size(), 101);
            if (target - path.size() - take == 1)
                --take; // leave room for a '/' and one more character
            path += '/' + std::string(take - 1, 'd');
        }
        fs::create_directories(path);
        return slash ? path + '/' : path;
    }

    struct Run {
        int status = -1;
        std::string output;
        std::string errors;
        std::string dialog;
    };

    // Depends only on env, launch and arguments. argv[0] is launch exactly as set, which may be a
    // link.
    Run run() const {
        std::vector<std::string> envText;
        for (const auto &[name, value] : env)
            envText.push_back(name + "=" + value);
        std::vector<char *> envp;
        // Pointers are taken only after envText is complete, because a push_back that reallocates
        // could move the strings' buffers.
        for (std::string &entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = launch.string();
        std::vector<std::string> argumentText{program};
        argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &argument : argumentText)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        const fs::path output = outputFile.empty() ? root / "stdout" : fs::path(outputFile);
        const fs::path errors = root / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null, so nothing in the launcher can wait on a terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // With outputFile set to /dev/full, each write the launcher makes to standard output
        // fails.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t child = 0;
        // posix_spawn, unlike posix_spawnp, runs the file at that exact path without searching
        // PATH.
        const int spawned =
            posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Run result;
        // A launcher that could not be started leaves status at -1, which no row expects.
        if (spawned != 0)
            return result;
        int status = 0;
        // waitpid is retried when a signal interrupts it, so the child's status is always
        // collected.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A launcher killed by a signal also gives -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (outputFile.empty())
            result.output = readFile(output);
        result.errors = readFile(errors);
        // The file exists only if a dialog script reached its printf, which happens 0.3 s after it
        // starts.
        if (fs::exists(dialogRecord()))
            result.dialog = readFile(dialogRecord());
        return result;
    }
};

// arrange runs on a fresh sandbox before the launch. errors is a function because the expected
// lines hold that sandbox's paths. An empty dialog means no dialog program may be started.
struct Row {
    const char *name;
    std::function<void(Sandbox &)> arrange;
    int status;
    std::function<std::string(const Sandbox &)> errors; // all of standard error
    std::string dialog = {};                            // how the dialog was started, if at all
};

// Fails with the message: the kernel library could not be had.
std::string onlyFailure(const Sandbox &) {
    return failure;
}

// None of these rows set arguments, so the launcher starts with its name alone.
const Row rows[] = {
    {"LibraryBesideExecutableWinsAndRegistryIsNotRead",
     [](Sandbox &s) {
         s.put(Module::valid, s.app / "kcore.rtl");
         // The refusing fake sits in the install folder named by the registry; if the launcher
         // opened it, its "loaded from" line would break the expected text.
         s.put(Module::refuse, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     0, [](const Sandbox &s) { return ranValid((s.app / "kcore.rtl").string()); }},
    {"InstallFolderWithoutTrailingSlashGetsOne",
     [](Sandbox &s) {
         // Both this row and the next expect a single '/' between folder and file name.
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     0, [](const Sandbox &s) { return ranValid(s.runtime.string() + "/kcore.rtx"); }},
    {"InstallFolderWithTrailingSlashIsUsedAsItIs",
     [](Sandbox &s) {
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string() + "/");
     },
     0, [](const Sandbox &s) { return ranValid(s.runtime.string() + "/kcore.rtx"); }},
    {"PathValueOf258CharactersIsRead",
     [](Sandbox &s) {
         // The value text is 258 characters including the '/', and the file holds 259 bytes with
         // the newline. The expectation calls folderOfLength again, which yields the same path
         // because the path depends only on root.
         const std::string folder = s.folderOfLength(258, true);
         s.put(Module::valid, folder + "kcore.rtx");
         s.setInstallPath(folder);
     },
     0, [](const Sandbox &s) { return ranValid(s.folderOfLength(258, true) + "kcore.rtx"); }},
    {"PathValueOf259CharactersFailsTheRead",
     [](Sandbox &s) {
         // The valid library is present here too, so the failure comes from the extra character
         // alone.
         const std::string folder = s.folderOfLength(259, true);
         s.put(Module::valid, folder + "kcore.rtx");
         s.setInstallPath(folder);
     },
     255, onlyFailure},
    {"PathValueFileThatIsALinkToAFileIsRead",
     [](Sandbox &s) {
         s.put(Module::valid, s.runtime / "kcore.rtx");
         writeFile(s.root / "install-path", s.runtime.string() + "\n");
         fs::create_directories(s.installKey());
         // Path is a symlink to a file outside the registry, and its target is what the launcher
         // must read.
         fs::create_symlink(s.root / "install-path", s.installKey() / "Path");
     },
     0, [](const Sandbox &s) { return ranValid((s.runtime / "kcore.rtx").string()); }},
    // Nothing ever writes to it: a read that waited would never end.
    {"PathValueFileThatIsAFifoIsNotRead",
     [](Sandbox &s) {
         // The library is valid, so the failure can only come from the FIFO value.
         s.put(Module::valid, s.runtime / "kcore.rtx");
         fs::create_directories(s.installKey());
         if (::mkfifo((s.installKey() / "Path").c_str(), 0600) != 0)
             throw std::runtime_error("mkfifo failed");
     },
     255, onlyFailure},
    // A good first line, then a sparse stretch far larger than memory.
    {"PathValueFileLongerThanAnyPathIsNotRead",
     [](Sandbox &s) {
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
         // 64 << 30 is 68,719,476,736 bytes, mostly a hole after the good first line. The launcher
         // must fail rather than use that line.
         fs::resize_file(s.installKey() / "Path", std::uintmax_t{64} << 30);
     },
     255, onlyFailure},
    {"NoInstallKey", [](Sandbox &) {}, 255, onlyFailure},
    {"NoPathValue", [](Sandbox &s) { fs::create_directories(s.installKey()); }, 255, onlyFailure},
    {"NoLibraryInInstallFolder", [](Sandbox &s) { s.setInstallPath(s.runtime.string()); }, 255,
     onlyFailure},
    {"InstalledLibraryThatIsNotASharedObject",
     [](Sandbox &s) {
         // dlopen refuses a text file, so no fake line appears before the failure line.
         s.put(Module::notSharedObject, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     255, onlyFailure},
    {"LibraryWithoutStartUpExportIsFreedBeforeTheMessage",
     [](Sandbox &s) {
         s.put(Module::bare, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     255,
     [](const Sandbox &s) {
         // The unload line comes before the failure line, which shows the library was freed before
         // the message was written.
         return loaded(Module::bare, (s.runtime / "kcore.rtx").string()) +
                said(Module::bare, "unloaded") + failure;
     }},
    {"RefusingLibraryIsFreedBeforeTheMessage",
     [](Sandbox &s) {
         s.put(Module::refuse, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     255,
     [](const Sandbox &s) {
         // The fake answered 0, and it was unloaded before the message.
         return loaded(Module::refuse, (s.runtime / "kcore.rtx").string()) +
                said(Module::refuse, "asked with 1000") + said(Module::refuse, "unloaded") +
                failure;
     }},
    {"UnloadableLibraryBesideExecutableFallsBackToInstallFolder",
     [](Sandbox &s) {
         // A file beside the launcher that does not load lets the search go on to the install
         // folder.
         s.put(Module::notSharedObject, s.app / "kcore.rtl");
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     0, [](const Sandbox &s) { return ranValid((s.runtime / "kcore.rtx").string()); }},
    {"LoadedLibraryBesideExecutableIsNotPassedOverWhenInvalid",
     [](Sandbox &s) {
         s.put(Module::bare, s.app / "kcore.rtl");
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.setInstallPath(s.runtime.string());
     },
     255,
     [](const Sandbox &s) {
         // Once a library beside the launcher has loaded, its lack of GetStartUp ends the search;
         // the valid install-folder library is never loaded.
         return loaded(Module::bare, (s.app / "kcore.rtl").string()) +
                said(Module::bare, "unloaded") + failure;
     }},
    {"RegistryDefaultsToDotConfigWithoutXdgConfigHome",
     [](Sandbox &s) {
         s.put(Module::valid, s.runtime / "kcore.rtx");
         // config is moved before setInstallPath, so the key is written under HOME/.config; the
         // sandbox's first config folder stays empty.
         s.config = s.home / ".config";
         s.setInstallPath(s.runtime.string());
         s.env.erase("XDG_CONFIG_HOME");
     },
     0, [](const Sandbox &s) { return ranValid((s.runtime / "kcore.rtx").string()); }},
    {"RelativeXdgConfigHomeIsIgnored",
     [](Sandbox &s) {
         s.put(Module::valid, s.runtime / "kcore.rtx");
         s.config = s.home / ".config";
         s.setInstallPath(s.runtime.string());
         // A relative value counts as absent, so the registry is found under HOME/.config.
         s.env["XDG_CONFIG_HOME"] = "config";
     },
     0, [](const Sandbox &s) { return ranValid((s.runtime / "kcore.rtx").string()); }},
    {"StartedThroughALinkLooksBesideTheRealProgram",
     [](Sandbox &s) {
         // The library sits only in app, while the launcher is started through bin/rozorav;
         // success shows the link was followed to the real program.
         s.put(Module::valid, s.app / "kcore.rtl");
         fs::create_directories(s.root / "bin");
         fs::create_symlink(s.launch, s.root / "bin" / "rozorav");
         s.launch = s.root / "bin" / "rozorav";
     },
     0, [](const Sandbox &s) { return ranValid((s.app / "kcore.rtl").string()); }},
    {"ExecutablePathLongerThanAnyFixedBuffer",
     [](Sandbox &s) {
         // The launcher is installed again in a 400-character folder. The first copy in root/app
         // stays there with no library beside it.
         s.app = s.folderOfLength(400, false);
         s.installLauncher(s.app);
         s.put(Module::valid, s.app / "kcore.rtl");
     },
     0, [](const Sandbox &s) { return ranValid((s.app / "kcore.rtl").string()); }},
    // The real kernel library refuses a program built against the next
    // version of the tables, before it reads anything else of the program.
    {"ProgramOfAnotherTableVersionIsRefusedByTheRealKernelLibrary",
     [](Sandbox &s) {
         // The launched file is replaced by a prebuilt program. The real library beside it writes
         // its own refusal line, then the launcher adds its failure line. 120 bytes is 8 plus 14 ×
         // 8.
         fs::copy_file(PROGRAM_OF_OTHER_TABLES, s.launch, fs::copy_options::overwrite_existing);
         s.put(Module::real, s.app / "kcore.rtl");
     },
     255,
     [](const Sandbox &) {
         // 64-bit sizes: the native table 80 bytes, the service table 8 + 14 pointers.
         return "rozorav: the program was built for another version of the kernel library "
                "(its tables: version 8, native table 80 bytes, service table 120 bytes; this "
                "library: 7, 80, 120)\n" +
                failure;
     }},
    {"FailureIsShownByZenityWhenThereIsADisplay", [](Sandbox &s) { s.env["DISPLAY"] = ":97"; }, 255,
     onlyFailure, zenityRecord},
    {"FailureIsShownOnAWaylandDisplayToo",
     [](Sandbox &s) { s.env["WAYLAND_DISPLAY"] = "wayland-97"; }, 255, onlyFailure, zenityRecord},
    {"FailureIsShownByXmessageWithoutZenity",
     [](Sandbox &s) {
         // Without zenity in tools, xmessage is the dialog program found. No display server is
         // needed, since both are scripts.
         s.env["DISPLAY"] = ":97";
         fs::remove(s.tools / "zenity");
     },
     255, onlyFailure, xmessageRecord},
};

// gtest names a failing row by this text instead of dumping its bytes; it is found by
// argument-dependent lookup in this namespace.
void PrintTo(const Row &row, std::ostream *out) {
    *out << row.name;
}

class KernelLibrarySearch : public testing::TestWithParam<Row> {};

// Each row gets its own sandbox, and standard output must stay empty in every row.
TEST_P(KernelLibrarySearch, EndsAsExpected) {
    const Row &row = GetParam();
    Sandbox sandbox;
    row.arrange(sandbox);
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, row.errors(sandbox));
    EXPECT_EQ(run.dialog, row.dialog);
}

// Row names become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Launcher, KernelLibrarySearch, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row> &info) { return info.param.name; });

// ---- The options the launcher answers itself -----------------------------------

const std::string helpStart = "Usage: rozorav [--] [FILE]...\n";
// The whole of standard output for --version, compared exactly.
const std::string version = "rozorav 1.0.0.0\n";

// Which of the three outcomes an argument list must lead to.
enum class Answer { help, version, kernelStarted };

struct OptionRow {
    const char *name;
    std::vector<std::string> arguments;
    Answer answer;
};

// Only an exact --help or --version before any "--" is answered; every other
// argument goes on to the kernel library as a file.
const OptionRow optionRows[] = {
    {"Help", {"--help"}, Answer::help},
    {"Version", {"--version"}, Answer::version},
    {"HelpAfterAFile", {"photo.png", "--help"}, Answer::help},
    {"FirstOptionWins", {"--version", "--help"}, Answer::version},
    {"NoArguments", {}, Answer::kernelStarted},
    {"FileNamedLikeAnOptionThroughItsFolder", {"./--help"}, Answer::kernelStarted},
    {"FileNamedLikeAnOptionAfterDoubleDash", {"--", "--help"}, Answer::kernelStarted},
    {"VersionAfterDoubleDash", {"photo.png", "--", "--version"}, Answer::kernelStarted},
    {"OtherDashArgumentsAreFiles", {"-h", "--helpme", "-", "--HELP", "-version"},
     Answer::kernelStarted},
};

void PrintTo(const OptionRow &row, std::ostream *out) {
    *out << row.name;
}

class LauncherOptions : public testing::TestWithParam<OptionRow> {};

// With a kernel library beside it, to show whether the launcher went on to it.
TEST_P(LauncherOptions, AnswersOnlyItsOwn) {
    const OptionRow &row = GetParam();
    Sandbox sandbox;
    // A valid library beside the launcher makes every kernelStarted row end with status 0.
    sandbox.put(Module::valid, sandbox.app / "kcore.rtl");
    sandbox.arguments = row.arguments;
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.status, 0);
    switch (row.answer) {
    case Answer::help:
        // Only the first line and the --version line are checked; the rest of the help text is
        // free.
        EXPECT_EQ(run.output.substr(0, helpStart.size()), helpStart);
        EXPECT_NE(run.output.find("  --version  show the version and exit\n"), std::string::npos);
        EXPECT_EQ(run.errors, "");
        break;
    case Answer::version:
        EXPECT_EQ(run.output, version);
        EXPECT_EQ(run.errors, "");
        break;
    case Answer::kernelStarted:
        EXPECT_EQ(run.output, "");
        // The fake's full story shows the launcher went on to the kernel library instead of
        // answering.
        EXPECT_EQ(run.errors, ranValid((sandbox.app / "kcore.rtl").string()));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherOptions, testing::ValuesIn(optionRows),
    [](const testing::TestParamInfo<OptionRow> &info) { return info.param.name; });

// An option needs no kernel library and shows no dialog, even on a desktop.
TEST(LauncherOptions, AnsweredWithoutAnyKernelLibrary) {
    Sandbox sandbox;
    // No library is placed and DISPLAY is set, yet there must be no dialog record and no failure
    // line.
    sandbox.env["DISPLAY"] = ":97";
    sandbox.arguments = {"--version"};
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, version);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.dialog, "");
}

// --view hands the files, and only them, to the viewer beside the program,
// after a "--" of its own; without a viewer it says so and fails.
TEST(LauncherOptions, ViewStartsTheViewerWithTheFiles) {
    struct ViewRow {
        std::vector<std::string> arguments;
        // The viewer's arguments, one per line, as the viewer script prints them.
        std::string viewerGot;
    };
    const ViewRow viewRows[] = {
        {{"--view", "a.rzv", "b c.rzv"}, "--\na.rzv\nb c.rzv\n"},
        {{"photo.rzv", "--view"}, "--\nphoto.rzv\n"},
        {{"--view", "--", "--view", "-x.rzv"}, "--\n--view\n-x.rzv\n"},
    };
    // Each view row gets its own sandbox and viewer.
    for (const ViewRow &row : viewRows) {
        Sandbox sandbox;
        const fs::path viewer = sandbox.app / "rozorav-view";
        // The expectation relies on the viewer writing to the launcher's standard output, which
        // run() captures.
        std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\"\n";
        fs::permissions(viewer, fs::perms::owner_all);
        sandbox.arguments = row.arguments;
        const Sandbox::Run run = sandbox.run();
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, row.viewerGot);
    }
    // No viewer is placed here, so the launcher fails with status 1.
    Sandbox sandbox;
    sandbox.arguments = {"--view", "a.rzv"};
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot start the viewer"), std::string::npos) << run.errors;
}

TEST(LauncherOptions, FailsWhenTheAnswerCannotBeWritten) {
    Sandbox sandbox;
    sandbox.arguments = {"--help"};
    // Every write to /dev/full fails, and the launcher must report that with status 1 instead of
    // 0.
    sandbox.outputFile = "/dev/full";
    EXPECT_EQ(sandbox.run().status, 1);
}

} // namespace
