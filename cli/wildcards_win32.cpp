// Windows leaves wildcards to the program: * and ? in the last part of a name
// are matched here, as dir and copy match them.
#include "each_files.h"

#include "path_parts.h"
#include "wide_text.h"

#include <algorithm>
#include <windows.h>

namespace rozorav::cli {

// True only when the last part of the name holds * or ?, so a wildcard in a folder part does not
// make a pattern here.
bool holdsPattern(std::string_view operand) {
    return baseName(operand).find_first_of("*?") != std::string_view::npos;
}

// Matches come back sorted as strings, each prefixed with the pattern's folder part. A pattern
// that cannot be converted to UTF-16, or that matches nothing, gives an empty list.
std::vector<std::string> expandPattern(const std::string &pattern, bool withFolders) {
    std::vector<std::string> matches;
    const std::optional<std::wstring> wide = wide::toWide(pattern, wide::kUtf8);
    if (!wide)
        return matches;
    WIN32_FIND_DATAW found{};
    HANDLE search =
        FindFirstFileExW(wide->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return matches;
    const std::string folder(folderOf(pattern));
    do {
        const std::wstring_view name = found.cFileName;
        // The search lists the dot entries too, and they are never matches.
        if (name == L"." || name == L"..")
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !withFolders)
            continue;
        // A name that cannot be converted back to UTF-8 is left out silently.
        if (const std::optional<std::string> utf8 = wide::fromWide(name, wide::kUtf8))
            matches.push_back(folder + *utf8);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::ranges::sort(matches);
    return matches;
}

} // namespace rozorav::cli
