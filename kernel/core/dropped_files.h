// The paths of the drop the program is handling, kept apart from the toolkit
// so that every kernel library hands them out through the same command.
#pragma once

#include <string>
#include <vector>

namespace kcore::dropped_files {

// Holds `pathsGb18030` as the paths of the drop being handled, until clear().
void hold(std::vector<std::string> pathsGb18030);
void clear();

// The paths held now; empty outside a drop.
const std::vector<std::string> &paths();

} // namespace kcore::dropped_files
