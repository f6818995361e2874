#include "launcher.h"

#include "kcore_abi.h"
#include "program_image_address.h"

#include <cstring>

namespace rozorav::launcher {

namespace {

constexpr const char *localLibrary = "kcore.rtl";
constexpr const char *installedLibrary = "kcore.rtx";
constexpr const char *installKey = "Software\\Ravodir\\Runtime\\Install";
constexpr const char *installValue = "Path";
// Room for a value of 258 characters and its terminating zero.
constexpr std::uint32_t installValueRoom = 259;

int report() {
    win::errorBox(failureText, failureCaption);
    return -1;
}

// Reads the install folder into `path`; false when the key or value is
// missing or the value is too long. The key is closed whatever happens.
bool readInstallFolder(win::PathBuffer &path) {
    win::KeyHandle key = -1;
    if (win::openUserKey(installKey, win::keyRead, key) != win::RegStatus::success)
        return false;
    std::uint32_t size = installValueRoom;
    const win::RegStatus read = win::queryTextValue(key, installValue, path, size);
    win::closeKey(key);
    return read == win::RegStatus::success;
}

kc_startup_export startupExport(win::LibraryHandle library) {
    void *address = win::findExport(library, KC_STARTUP_EXPORT);
    // An object pointer becomes a function pointer only by copying its bits.
    kc_startup_export entry = nullptr;
    static_assert(sizeof entry == sizeof address);
    std::memcpy(&entry, &address, sizeof entry);
    return entry;
}

} // namespace

std::size_t folderEnd(const char *path, std::size_t length) {
    if (length < 6)
        return 0;
    for (std::size_t i = length - 6 + 1; i-- > 0;) {
        if (path[i] == '/')
            return i + 1;
    }
    return 0;
}

void moduleFolder(win::PathBuffer &path) {
    const std::size_t length = win::moduleFileName(path);
    path.resize(folderEnd(path.c_str(), length));
}

int start() {
    win::PathBuffer path;
    moduleFolder(path);
    win::LibraryHandle library = nullptr;
    // An executable whose folder is unknown has nothing beside it to load.
    if (!path.empty()) {
        win::appendText(path, localLibrary);
        library = win::loadLibrary(path.c_str());
    }
    if (!library) {
        if (!readInstallFolder(path))
            return report();
        const std::size_t length = win::textLength(path);
        if (length == 0 || path[length - 1] != '/')
            win::appendText(path, "/");
        win::appendText(path, installedLibrary);
        library = win::loadLibrary(path.c_str());
        if (!library)
            return report();
    }
    const kc_startup_export startup = startupExport(library);
    if (!startup) {
        win::freeLibrary(library);
        return report();
    }
    const kc_start_routine routine = startup(KC_STARTUP_KEY);
    if (!routine) {
        win::freeLibrary(library);
        return report();
    }
    routine(rozorav_program_image());
    win::exitProcess(0);
}

} // namespace rozorav::launcher
