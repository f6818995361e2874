/*
 * Keeps the paths of the current drop in one function-local vector, which hold replaces and clear
 * empties. The droppedFiles command copies each path into a new buffer inside a new list of the
 * same length. If any buffer cannot be made, it releases the whole list.
 */
#include "kernel/core/dropped_files.h"

#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/buffer_commands.h"
#include "kernel/core/command_bodies.h"

namespace kcore {
namespace dropped_files {
namespace {

std::vector<std::string> &held() {
    // A function-local static is built on first use, so callers reach it whatever the order of
    // static initialisation.
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

void hold(std::vector<std::string> pathsGb18030) {
    held() = std::move(pathsGb18030);
}

void clear() {
    held().clear();
}

const std::vector<std::string> &paths() {
    return held();
}

} // namespace dropped_files

int32_t commands::droppedFiles(const Args &, kc_value *result) {
    const std::vector<std::string> &paths = dropped_files::paths();
    kc_buffer_list *list = newList(paths.size());
    if (!list)
        return commandFailed(result, KernelText::OutOfMemory);
    for (size_t i = 0; i < paths.size(); ++i) {
        list->items[i] = kcore::textToBuffer(paths[i]);
        if (!list->items[i]) {
            releaseBlock(list);
            return commandFailed(result, KernelText::OutOfMemory);
        }
    }
    *result = rozorav::values::list(list);
    return KC_OK;
}

} // namespace kcore
