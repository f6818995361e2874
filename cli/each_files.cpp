/*
 * Turns the operands of a --each run into a flat list of files. Pattern operands are expanded
 * first (on POSIX, holdsPattern is always false, so none are), then each operand that is a folder
 * is replaced by what FolderWalk finds in it, and every other operand passes through unchanged.
 * FolderWalk lists one folder, sorts its files and its subfolders separately, appends the files
 * and only then recurses, so a folder's own files come before those of its subfolders. Paths stay
 * strings in the form the user wrote and become fs::path only for filesystem calls.
 */
#include "each_files.h"

#include "job_error.h"
#include "names.h"
#include "platform.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rozorav::cli {

namespace fs = std::filesystem;

namespace {

// Paths are textEncoding() bytes: the locale's on POSIX, UTF-8 on Windows,
// where std::filesystem would otherwise take them in the ANSI code page.
fs::path toPath(const std::string &text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(text);
#endif
}

std::string fromPath(const fs::path &path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// Each ASCII capital in the name is lowered before the comparison, while protectedSuffix is
// compared as it stands, so "PHOTO.RZV" matches a lower-case suffix.
bool endsWithSuffix(std::string_view name) {
    if (name.size() < protectedSuffix.size())
        return false;
    const std::string_view end = name.substr(name.size() - protectedSuffix.size());
    return std::ranges::equal(end, protectedSuffix, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
    });
}

class FolderWalk {
  public:
    explicit FolderWalk(const EachRequest &request) : request_(request) {}

    // Appends the files of `folder` (and, recursively, of its subfolders) to `files`.
    void walk(const std::string &folder, std::vector<std::string> &files) const {
        std::error_code error;
        // The error_code forms are used so that a folder that cannot be opened or iterated ends
        // the loop and is reported once after it, instead of throwing filesystem_error.
        fs::directory_iterator entries(toPath(folder), error);
        std::vector<std::string> found;
        std::vector<std::string> subfolders;
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const fs::directory_entry &entry = *entries;
            const std::string name = fromPath(entry.path().filename());
            // Joined by hand, so that the folder keeps the separator the user wrote.
            const std::string path = folder + (endsWithSeparator(folder) ? "" : separator()) + name;
            // Errors in `kind` are not checked: an entry whose status cannot be read counts as
            // neither folder nor regular file and is simply left out.
            std::error_code kind;
            // symlink_status looks at the entry itself, so a link to a folder is never taken for a
            // folder and never walked. status() below follows links, so a link to a regular file
            // is kept.
            const fs::file_status own = entry.symlink_status(kind);
            // Without `recursive`, a subfolder falls through to the regular-file test, fails it,
            // and is skipped.
            if (request_.recursive && fs::is_directory(own)) {
                subfolders.push_back(path);
            } else if (fs::is_regular_file(entry.status(kind)) &&
                       endsWithSuffix(name) != request_.protecting) {
                found.push_back(path);
            }
        }
        if (error)
            throw JobError{exitFile, message(request_.language, Text::cannotRead,
                                             {folder, cause(request_.language, error.value())})};
        // Sorting in byte order makes the result independent of the order in which the system
        // lists the entries.
        std::ranges::sort(found);
        std::ranges::sort(subfolders);
        files.insert(files.end(), found.begin(), found.end());
        for (const std::string &subfolder : subfolders)
            walk(subfolder, files);
    }

  private:
    static bool endsWithSeparator(std::string_view folder) {
        return !folder.empty() && pathSeparators().find(folder.back()) != std::string_view::npos;
    }
    static std::string separator() { return nativePathStyle == PathStyle::windows ? "\\" : "/"; }

    const EachRequest &request_;
};

// Any error, such as a missing name or a denied permission, gives false, so the operand is kept as
// a file and its own failure is reported when it is worked on.
bool isFolder(const std::string &operand) {
    std::error_code error;
    return fs::is_directory(toPath(operand), error);
}

} // namespace

std::vector<std::string> filesForEach(const EachRequest &request,
                                      const std::vector<std::string> &operands) {
    std::vector<std::string> named;
    for (const std::string &operand : operands) {
        if (!holdsPattern(operand)) {
            named.push_back(operand);
            continue;
        }
        const std::vector<std::string> matches = expandPattern(operand, request.recursive);
        // A pattern that matches nothing stops the run, unlike an empty folder, which is only
        // noted.
        if (matches.empty())
            throw JobError{exitFile, message(request.language, Text::noMatch, {operand})};
        named.insert(named.end(), matches.begin(), matches.end());
    }
    std::vector<std::string> files;
    const FolderWalk folderWalk(request);
    for (const std::string &operand : named) {
        if (!isFolder(operand)) {
            files.push_back(operand);
            continue;
        }
        const size_t before = files.size();
        folderWalk.walk(operand, files);
        // Comparing sizes before and after the walk detects a folder, subfolders included, that
        // added no file; the run goes on after the note.
        if (files.size() == before)
            writeText(stderr, "rozorav-cli: " +
                                  message(request.language,
                                          request.protecting ? Text::noFileToProtect
                                                             : Text::noFileToRestore,
                                          {operand}) +
                                  "\n");
    }
    return files;
}

#ifndef _WIN32
// On POSIX the shell has already expanded any pattern, so '*' and '?' are kept as ordinary
// characters of a name.
bool holdsPattern(std::string_view) {
    return false;
}

std::vector<std::string> expandPattern(const std::string &, bool) {
    return {};
}
#endif

} // namespace rozorav::cli
