/*
 * Makes the list of protected files that the viewer steps through. The list holds the files given
 * plus every regular file with a .rzv extension in the first given file's folder. It is sorted by
 * file name and then by full path, and keeps one entry for each distinct file, judged by
 * normalised absolute path. It also records the index of the first given file. On Windows, paths
 * cross between std::string and std::filesystem as UTF-8; elsewhere they pass through as the file
 * system's own bytes.
 */
#include "viewer/core/file_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace rozorav::viewer {
namespace {

namespace fs = std::filesystem;

// Paths are UTF-8 on Windows, the file system's own bytes elsewhere.
fs::path toPath(const std::string &path) {
#ifdef _WIN32
    // The bytes are read as UTF-8, not in the active code page.
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(path);
#endif
}

std::string fromPath(const fs::path &path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

std::string nameOf(const std::string &path) {
    return fromPath(toPath(path).filename());
}

// The same file named twice (./a.rzv and a.rzv) is listed once.
std::string sameFileKey(const std::string &path) {
    // If the absolute path cannot be formed, the given path is only normalised lexically.
    std::error_code error;
    const fs::path absolute = fs::absolute(toPath(path), error);
    return fromPath((error ? toPath(path) : absolute).lexically_normal());
}

} // namespace

// Only one leading "--" is dropped; any later "--" stays as a file name.
std::vector<std::string> filesGiven(std::vector<std::string> arguments) {
    if (!arguments.empty() && arguments.front() == "--")
        arguments.erase(arguments.begin());
    return arguments;
}

// A bare ".rzv" is too short and returns false. The comparison lowers ASCII capitals only, so
// "A.RZV" matches.
bool hasProtectedExtension(const std::string &name) {
    constexpr std::string_view extension = ".rzv";
    if (name.size() <= extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(), name.end() - long(extension.size()),
                      [](char want, char have) {
                          return want ==
                                 (have >= 'A' && have <= 'Z' ? char(have - 'A' + 'a') : have);
                      });
}

// given must not be empty, because its front is read for the folder and for the first key.
FileList protectedFilesBeside(const std::vector<std::string> &given) {
    std::vector<std::string> paths(given.begin(), given.end());
    const fs::path folder = toPath(given.front()).parent_path();
    std::error_code error;
    // An empty parent means the current folder. A folder that cannot be read adds nothing, and the
    // first error while iterating ends the scan.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code statError;
        // An entry whose type cannot be read counts as not regular and is skipped.
        if (!hasProtectedExtension(fromPath(it->path().filename())) ||
            !it->is_regular_file(statError))
            continue;
        // Named as the first file's folder is named, so that the list reads alike.
        paths.push_back(fromPath(folder / it->path().filename()));
    }
    // The sort is stable, and entries with equal names fall back to full-path order. For example,
    // b/x.rzv sorts before a/y.rzv because x comes before y.
    std::stable_sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
        const std::string nameA = nameOf(a), nameB = nameOf(b);
        return nameA != nameB ? nameA < nameB : a < b;
    });
    // Each file once: the first of a run of names that mean the same file.
    FileList list;
    std::set<std::string> seen;
    const std::string firstKey = sameFileKey(given.front());
    for (const std::string &path : paths) {
        const std::string key = sameFileKey(path);
        // The earliest entry in sorted order wins, so a given file whose twin from the folder
        // listing sorts first is listed under the twin's spelling.
        if (!seen.insert(key).second)
            continue;
        // list.first points at whichever spelling of the first given file survived.
        if (key == firstKey)
            list.first = list.paths.size();
        list.paths.push_back(path);
    }
    return list;
}

} // namespace rozorav::viewer
