// File names as the dialogs and the shell take them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// `gb18030` made absolute against the current folder, in UTF-16; nullopt for
// an empty name or bytes that are not GB18030.
std::optional<std::wstring> absolutePath(std::string_view gb18030);

// An absolute path's folder (a drive's root keeps its backslash) and name.
struct PathParts {
    std::wstring folder, name;
};
PathParts partsOf(const std::wstring &absolute);

} // namespace kcore
