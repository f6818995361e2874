// The launcher as a user's Windows machine runs it: a copy of the launcher in
// a scratch folder, fake kernel libraries beside it or in an install folder
// named by the per-user registry. Each row checks the exit code and
// everything written on standard output and standard error (the fakes tell
// when they are loaded, asked, started and unloaded; the launcher under test
// tells its message box there instead of showing it). The registry value the launcher reads is the
// real one: the fixture puts back whatever it held.

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const wchar_t *const installKey = L"Software\\Ravodir\\Runtime\\Install";

const std::string failure = "MessageBox style 16, caption \"Error\": Not found the kernel "
                            "library or the kernel library is invalid!\n";

std::string said(const std::string &kind, const std::string &what) {
    return "[fake " + kind + "] " + what + "\n";
}

// The whole story of a valid library at `path` that starts and returns.
std::string ranValid(const std::string &path) {
    return said("valid", "loaded from " + path) + said("valid", "asked with 1000") +
           said("valid", "started with the program image") + said("valid", "unloaded");
}

std::string readFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// ASCII paths only: the bytes of a path as the launcher's layer holds it.
std::string bytesOf(const fs::path &path) {
    return path.string();
}

// What HKCU\Software\Ravodir\Runtime\Install held before a test, put back after.
class SavedInstallKey {
  public:
    SavedInstallKey() {
        DWORD type = 0;
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, installKey, L"Path", RRF_RT_ANY, &type, nullptr,
                         &bytes) != ERROR_SUCCESS)
            return;
        std::string data(bytes, '\0');
        if (RegGetValueW(HKEY_CURRENT_USER, installKey, L"Path", RRF_RT_ANY, &type, data.data(),
                         &bytes) == ERROR_SUCCESS)
            saved_.emplace(type, data.substr(0, bytes));
    }
    ~SavedInstallKey() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, installKey, L"Path");
        if (saved_)
            RegSetKeyValueW(HKEY_CURRENT_USER, installKey, L"Path", saved_->first,
                            saved_->second.data(), static_cast<DWORD>(saved_->second.size()));
    }
    SavedInstallKey(const SavedInstallKey &) = delete;
    SavedInstallKey &operator=(const SavedInstallKey &) = delete;

  private:
    std::optional<std::pair<DWORD, std::string>> saved_;
};

void setInstallPath(const std::wstring &value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, installKey, L"Path", REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

struct Sandbox {
    fs::path root, app, runtime, launch;
    std::wstring arguments; // after the program's name, as a command line has them

    Sandbox() {
        wchar_t name[MAX_PATH];
        GetTempFileNameW(fs::temp_directory_path().c_str(), L"lch", 0, name);
        root = name;
        fs::remove(root);
        app = root / "app";
        runtime = root / "runtime";
        fs::create_directories(app);
        fs::create_directories(runtime);
        launch = app / "rozorav.exe";
        fs::copy_file(LAUNCHER_UNDER_TEST, launch);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, installKey, L"Path");
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    static void put(const char *module, const fs::path &file) {
        fs::create_directories(file.parent_path());
        fs::copy_file(module, file, fs::copy_options::overwrite_existing);
    }

    struct Run {
        DWORD code = 0;
        std::string output;
        std::string errors;
    };

    Run run() const {
        const fs::path output = root / "stdout";
        const fs::path errors = root / "stderr";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE outputFile =
            CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        const HANDLE file = CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = outputFile;
        start.hStdError = file;
        PROCESS_INFORMATION process{};
        std::wstring command = L"\"" + launch.wstring() + L"\"";
        if (!arguments.empty())
            command += L" " + arguments;
        Run result;
        result.code = 0xDEAD;
        if (CreateProcessW(launch.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           root.c_str(), &start, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &result.code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        CloseHandle(outputFile);
        CloseHandle(file);
        result.output = readFile(output);
        result.errors = readFile(errors);
        return result;
    }
};

struct Row {
    const char *name;
    std::function<void(Sandbox &)> arrange;
    DWORD code;
    std::function<std::string(const Sandbox &)> errors; // all of standard error
};

// The launcher's -1.
constexpr DWORD failed = 0xFFFFFFFF;

std::string onlyFailure(const Sandbox &) {
    return failure;
}

// A folder value of exactly `length` characters that names `folder`, padded
// with "\." steps that the system drops when it makes the path whole.
std::wstring paddedValue(const fs::path &folder, std::size_t length) {
    std::wstring value = folder.wstring();
    while (value.size() + 2 <= length)
        value += L"\\.";
    if (value.size() < length)
        value += L"\\";
    return value;
}

const Row rows[] = {
    {"LibraryBesideExecutableWinsAndRegistryIsNotRead",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.app / "kcore.rtl");
         s.put(FAKE_REFUSE, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring());
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.app / "kcore.rtl")); }},
    // 乗: its second byte is 0x5C, which does not end the folder.
    {"ExecutableNamedWithBackslashBytesLooksInItsRealFolder",
     [](Sandbox &s) {
         const fs::path renamed = s.app / L"\u4e57\u4e57\u4e57.exe";
         fs::rename(s.launch, renamed);
         s.launch = renamed;
         s.put(FAKE_VALID, s.app / "kcore.rtl");
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.app / "kcore.rtl")); }},
    {"InstallFolderWithoutTrailingBackslashGetsOne",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring());
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.runtime) + "\\kcore.rtx"); }},
    {"InstallFolderWithTrailingBackslashIsUsedAsItIs",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring() + L"\\");
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.runtime) + "\\kcore.rtx"); }},
    // 运行乗: the last character's second byte is 0x5C, a backslash that
    // separates nothing, so the folder still needs one.
    {"InstallFolderEndingInACharacterWithBackslashByteGetsOne",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / L"\u8fd0\u884c\u4e57" / "kcore.rtx");
         setInstallPath(s.runtime.wstring() + L"\\\u8fd0\u884c\u4e57");
     },
     0,
     [](const Sandbox &s) {
         return ranValid(bytesOf(s.runtime) + "\\\xd4\xcb\xd0\xd0\x81\x5c\\kcore.rtx");
     }},
    {"PathValueOf258CharactersIsRead",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         setInstallPath(paddedValue(s.runtime, 258));
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.runtime) + "\\kcore.rtx"); }},
    {"PathValueOf259CharactersFailsTheRead",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         setInstallPath(paddedValue(s.runtime, 259));
     },
     failed, onlyFailure},
    {"PathValueThatIsNotTextIsNotRead",
     [](Sandbox &s) {
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         const DWORD number = 7;
         RegSetKeyValueW(HKEY_CURRENT_USER, installKey, L"Path", REG_DWORD, &number, sizeof number);
     },
     failed, onlyFailure},
    {"NoPathValue", [](Sandbox &) {}, failed, onlyFailure},
    {"NoLibraryInInstallFolder", [](Sandbox &s) { setInstallPath(s.runtime.wstring()); }, failed,
     onlyFailure},
    {"InstalledLibraryThatIsNotALibrary",
     [](Sandbox &s) {
         std::ofstream(s.runtime / "kcore.rtx", std::ios::binary) << "this is not a library\n";
         setInstallPath(s.runtime.wstring());
     },
     failed, onlyFailure},
    {"LibraryWithoutStartUpExportIsFreedBeforeTheMessage",
     [](Sandbox &s) {
         s.put(FAKE_BARE, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring());
     },
     failed,
     [](const Sandbox &s) {
         return said("bare", "loaded from " + bytesOf(s.runtime / "kcore.rtx")) +
                said("bare", "unloaded") + failure;
     }},
    {"RefusingLibraryIsFreedBeforeTheMessage",
     [](Sandbox &s) {
         s.put(FAKE_REFUSE, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring());
     },
     failed,
     [](const Sandbox &s) {
         return said("refuse", "loaded from " + bytesOf(s.runtime / "kcore.rtx")) +
                said("refuse", "asked with 1000") + said("refuse", "unloaded") + failure;
     }},
    {"UnloadableLibraryBesideExecutableFallsBackToInstallFolder",
     [](Sandbox &s) {
         std::ofstream(s.app / "kcore.rtl", std::ios::binary) << "this is not a library\n";
         s.put(FAKE_VALID, s.runtime / "kcore.rtx");
         setInstallPath(s.runtime.wstring());
     },
     0, [](const Sandbox &s) { return ranValid(bytesOf(s.runtime / "kcore.rtx")); }},
};

void PrintTo(const Row &row, std::ostream *out) {
    *out << row.name;
}

class KernelLibrarySearch : public testing::TestWithParam<Row> {
  protected:
    SavedInstallKey saved_;
};

TEST_P(KernelLibrarySearch, EndsAsExpected) {
    const Row &row = GetParam();
    Sandbox sandbox;
    row.arrange(sandbox);
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.code, row.code);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, row.errors(sandbox));
}

INSTANTIATE_TEST_SUITE_P(Launcher, KernelLibrarySearch, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row> &info) { return info.param.name; });

// ---- The options the launcher answers itself -----------------------------------

enum class Answer { help, version, kernelStarted };

struct OptionRow {
    const char *name;
    const wchar_t *arguments;
    Answer answer;
};

// Only an exact --help or --version before any "--" is answered, on the
// standard output handed down (CR LF line ends, as Windows tools write);
// every other argument goes on to the kernel library as a file.
const OptionRow optionRows[] = {
    {"Help", L"--help", Answer::help},
    {"Version", L"--version", Answer::version},
    {"HelpAfterAFile", L"photo.png --help", Answer::help},
    {"FileNamedLikeAnOptionThroughItsFolder", L".\\--help", Answer::kernelStarted},
    {"FileNamedLikeAnOptionAfterDoubleDash", L"-- --help", Answer::kernelStarted},
    {"OtherDashArgumentsAreFiles", L"-h /? --HELP", Answer::kernelStarted},
};

void PrintTo(const OptionRow &row, std::ostream *out) {
    *out << row.name;
}

class LauncherOptions : public testing::TestWithParam<OptionRow> {
  protected:
    SavedInstallKey saved_;
};

// With a kernel library beside it, to show whether the launcher went on to it.
TEST_P(LauncherOptions, AnswersOnlyItsOwn) {
    const OptionRow &row = GetParam();
    Sandbox sandbox;
    sandbox.put(FAKE_VALID, sandbox.app / "kcore.rtl");
    sandbox.arguments = row.arguments;
    const Sandbox::Run run = sandbox.run();
    EXPECT_EQ(run.code, 0u);
    const std::string helpStart = "Usage: rozorav.exe [--] [FILE]...\r\n";
    switch (row.answer) {
    case Answer::help:
        EXPECT_EQ(run.output.substr(0, helpStart.size()), helpStart);
        EXPECT_EQ(run.errors, "");
        break;
    case Answer::version:
        EXPECT_EQ(run.output, "rozorav 1.0.0.0\r\n");
        EXPECT_EQ(run.errors, "");
        break;
    case Answer::kernelStarted:
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, ranValid(bytesOf(sandbox.app / "kcore.rtl")));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherOptions, testing::ValuesIn(optionRows),
    [](const testing::TestParamInfo<OptionRow> &info) { return info.param.name; });

} // namespace
