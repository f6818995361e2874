// Windows: the command line that starts the viewer reads back, through
// CommandLineToArgvW as the viewer reads it, as the program, "--" and each
// file whole, whatever quotes, backslashes and spaces a name holds.
#include "runtime/viewer_start/viewer_process.h"

#include <windows.h>

#include <cerrno>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits the line with the same Windows parser the viewer uses. If parsing fails, the null result
// gives an empty vector, so the comparison below fails instead of reading through a null pointer.
std::vector<std::wstring> readBack(const std::wstring &line) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> read(arguments, arguments + (arguments ? count : 0));
    LocalFree(arguments);
    return read;
}

struct QuotingCase {
    const char *name;
    std::wstring file;
};

class ViewerCommandLine : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(ViewerCommandLine, ReadsBackAsTheProgramTheEndOfOptionsAndTheFile) {
    // The program path contains a space, so commandLine must quote the program as well as the
    // file.
    const std::wstring program = L"C:\\Program Files\\Rozorav\\rozorav-view.exe";
    const std::wstring line = rozorav::viewer_start::commandLine(program, {GetParam().file});
    EXPECT_EQ(readBack(line), (std::vector<std::wstring>{program, L"--", GetParam().file}));
}

// These cases exercise CommandLineToArgvW's rules. Backslashes are special only in a run before a
// quote, so such a run and the quote each need escaping. Trailing backslashes sit before the
// closing quote and must be doubled. An empty name needs a quoted pair to survive as an argument
// at all.
INSTANTIATE_TEST_SUITE_P(
    Names, ViewerCommandLine,
    ::testing::Values(QuotingCase{"plain", L"C:\\pics\\photo.rzv"},
                      QuotingCase{"spaces", L"C:\\my pics\\a photo.rzv"},
                      QuotingCase{"quote", L"C:\\pics\\say \"cheese\".rzv"},
                      QuotingCase{"backslashesBeforeAQuote", L"a\\\\\"b.rzv"},
                      QuotingCase{"trailingBackslashes", L"C:\\pics\\\\"},
                      QuotingCase{"leadingDash", L"-view.rzv"}, QuotingCase{"empty", L""},
                      QuotingCase{"chinese", L"C:\\\x7167\x7247\\\x7167\x7247.rzv"}),
    [](const auto &info) { return std::string(info.param.name); });

// startDetached reports failure as an errno value rather than a Windows code, so a path that does
// not exist gives ENOENT.
TEST(ViewerStart, AMissingProgramGivesTheErrnoOfFileMissing) {
    EXPECT_EQ(
        rozorav::viewer_start::startDetached(L"C:\\no such folder\\rozorav-view.exe", {L"a.rzv"}),
        ENOENT);
}

} // namespace
