// The commands for the viewer on a right-click: a menu at the pointer, and
// starting the viewer on a file.
#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/kernel_session.h"
#include "kernel/core/viewer_launch.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kcore::commands {

using rozorav::values::integer;

int32_t popupMenu(const Args &args, kc_value *result) {
    std::vector<std::string> items;
    const std::string_view lines = args.text(0);
    for (size_t start = 0; !lines.empty() && start <= lines.size();) {
        const size_t end = std::min(lines.find('\n', start), lines.size());
        items.emplace_back(lines.substr(start, end - start));
        start = end + 1;
    }
    *result = integer(items.empty() ? 0 : session::popupMenu(items));
    return KC_OK;
}

int32_t viewFile(const Args &args, kc_value *result) {
    if (const std::optional<std::string> reason = viewer_launch::startOn(args.text(0))) {
        *result = rozorav::values::text(newText(*reason));
        return KC_FAILED;
    }
    *result = integer(1);
    return KC_OK;
}

} // namespace kcore::commands
