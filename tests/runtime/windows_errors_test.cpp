// Windows only: the one table from Windows' error codes to errno values, which
// the window's file output and the tool's jobs both report through.
#include "windows_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

namespace {

struct Mapping {
    unsigned long windowsError;
    int errorNumber;
};

class WindowsErrors : public ::testing::TestWithParam<Mapping> {};

TEST_P(WindowsErrors, MapToTheErrnoTheMessagesAreWrittenFor) {
    EXPECT_EQ(rozorav::files::errnoOfWindowsError(GetParam().windowsError), GetParam().errorNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, WindowsErrors,
    ::testing::Values(Mapping{ERROR_FILE_NOT_FOUND, ENOENT}, Mapping{ERROR_INVALID_NAME, ENOENT},
                      Mapping{ERROR_ACCESS_DENIED, EACCES},
                      // another program holds the file
                      Mapping{ERROR_SHARING_VIOLATION, EACCES}, Mapping{ERROR_WRITE_PROTECT, EROFS},
                      Mapping{ERROR_DISK_FULL, ENOSPC}, Mapping{ERROR_ALREADY_EXISTS, EEXIST},
                      Mapping{ERROR_GEN_FAILURE, EIO}));

} // namespace
