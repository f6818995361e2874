#include "win_layer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rozorav::win {

namespace {

constexpr std::string_view softwareRoot = "Software\\";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A key or value name names exactly one folder entry: nothing that would
// climb out of the store or reach into a sub-folder.
bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// "Software\A\B" to "A/B"; nullopt for a key outside Software or a bad name.
std::optional<std::string> relativeKeyFolder(std::string_view subKey) {
    if (subKey.size() < softwareRoot.size() ||
        !equalsIgnoringCase(subKey.substr(0, softwareRoot.size()), softwareRoot))
        return std::nullopt;
    subKey.remove_prefix(softwareRoot.size());
    std::string folder;
    for (;;) {
        const std::size_t end = subKey.find('\\');
        const std::string_view part = subKey.substr(0, end);
        if (!isEntryName(part))
            return std::nullopt;
        folder.append(part);
        if (end == std::string_view::npos)
            return folder;
        folder.push_back('/');
        subKey.remove_prefix(end + 1);
    }
}

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// The most a value file may hold: a path of any length the system allows and
// a line end. A longer file is no value of this store.
constexpr std::size_t valueFileLimit = 4096 + 2;

enum class EntryError { missing, unreadable };

// The whole content of `name` in folder `dir`, a regular file (or a link to
// one) of at most valueFileLimit bytes. A FIFO or device is refused without
// being waited on, and a longer file without being read to its end.
std::optional<std::string> readEntry(int dir, const char *name, EntryError &error) {
    const int file = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        error = errno == ENOENT ? EntryError::missing : EntryError::unreadable;
        return std::nullopt;
    }
    error = EntryError::unreadable;
    struct stat status {};
    std::optional<std::string> content;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string bytes(valueFileLimit + 1, '\0');
        std::size_t held = 0;
        bool atEnd = false;
        while (!atEnd && held < bytes.size()) {
            const ssize_t got = ::read(file, bytes.data() + held, bytes.size() - held);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            atEnd = got == 0;
            held += static_cast<std::size_t>(got);
        }
        if (atEnd) {
            bytes.resize(held);
            content = std::move(bytes);
        }
    }
    ::close(file);
    return content;
}

// Where HKEY_CURRENT_USER\Software lives; empty when no home folder is known.
std::string userSoftwareFolder() {
    // The XDG rules: an unset, empty or relative XDG_CONFIG_HOME means ~/.config.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

} // namespace

RegStatus openUserKey(const char *subKey, std::uint32_t access, KeyHandle &key) {
    key = -1;
    if ((access & ~keyRead) != 0)
        return RegStatus::failed;
    const std::optional<std::string> relative = relativeKeyFolder(subKey);
    const std::string root = userSoftwareFolder();
    if (!relative || root.empty())
        return RegStatus::notFound;
    const std::string folder = root + '/' + *relative;
    key = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (key >= 0)
        return RegStatus::success;
    return (errno == ENOENT || errno == ENOTDIR) ? RegStatus::notFound : RegStatus::failed;
}

RegStatus queryTextValue(KeyHandle key, const char *name, PathBuffer &data, std::uint32_t &size) {
    if (key < 0 || !isEntryName(name))
        return RegStatus::notFound;
    EntryError error = EntryError::unreadable;
    std::optional<std::string> value = readEntry(key, name, error);
    if (!value)
        return error == EntryError::missing ? RegStatus::notFound : RegStatus::failed;
    // Files written by hand or by echo end in a line end that is no part of the value.
    if (!value->empty() && value->back() == '\n')
        value->pop_back();
    if (!value->empty() && value->back() == '\r')
        value->pop_back();
    const std::uint64_t needed = std::uint64_t(value->size()) + 1;
    const bool fits = needed <= size;
    size = needed > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(needed);
    if (!fits)
        return RegStatus::moreData;
    data = std::move(*value);
    return RegStatus::success;
}

void closeKey(KeyHandle key) {
    if (key >= 0)
        ::close(key);
}

} // namespace rozorav::win
