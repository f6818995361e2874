// The settings a window test program leaves (the window's own, and Qt's file
// dialog's QtProject.conf) go to a folder of this process under the build
// tree, set before the toolkit first looks and removed at the end: never the
// user's configuration, and never shared with a test running beside it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct OwnSettingsFolder {
    fs::path home = fs::path(TEST_SETTINGS_ROOT) / ("settings-" + std::to_string(::getpid()));
    OwnSettingsFolder() {
        fs::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    ~OwnSettingsFolder() {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
} ownSettingsFolder;

} // namespace
