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

std::size_t characterLength(const char *text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return i < length ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const auto isLead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
    const auto isDigit = [](unsigned b) { return b >= 0x30 && b <= 0x39; };
    if (!isLead(byte(at)))
        return 1;
    const unsigned second = byte(at + 1);
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE))
        return 2;
    if (isDigit(second) && isLead(byte(at + 2)) && isDigit(byte(at + 3)))
        return 4;
    return 1;
}

std::size_t folderEnd(const char *path, std::size_t length) {
    if (length < 6)
        return 0;
    std::size_t end = 0;
    // Forwards, a character at a time: the second byte of a two-byte
    // character may be a backslash that separates nothing.
    for (std::size_t i = 0; i <= length - 6; i += characterLength(path, i, length)) {
        if (path[i] == win::pathSeparator)
            end = i + 1;
    }
    return end;
}

void moduleFolder(win::PathBuffer &path) {
    const std::size_t length = win::moduleFileName(path);
    path.resize(folderEnd(path.c_str(), length));
}

bool endsWithSeparator(const char *path, std::size_t length) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < length; i += characterLength(path, i, length))
        last = i;
    return length > 0 && last == length - 1 && path[last] == win::pathSeparator;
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
        if (!endsWithSeparator(path.c_str(), length))
            win::appendText(path, std::string_view(&win::pathSeparator, 1));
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
