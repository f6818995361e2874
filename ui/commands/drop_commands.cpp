/*
 * Turns a drop of files into work. A drop of several files goes to runOnSeveral. A single file is
 * loaded into the encrypt or decrypt picture step, so the next click on that label acts on it. The
 * handler that fired fixes the work, except for onDropElsewhere, which leaves it to workFor.
 */
#include "commands.h"

#include "kernel_calls.h"
#include "path_step.h"
#include "several_files.h"
#include "texts.h"
#include "units.h"

#include <optional>
#include <string>
#include <vector>

namespace rozorav {
namespace {

// Entries that are null or empty are skipped, so the returned count can be lower than
// list.count().
std::vector<std::string> droppedPaths() {
    BufferList list = kernel::droppedFiles();
    std::vector<std::string> paths;
    for (uint64_t i = 0; i < list.count(); ++i) {
        const kc_buffer *b = list.at(i);
        if (b && b->size)
            paths.emplace_back(reinterpret_cast<const char *>(b->data), b->size);
    }
    return paths;
}

void onDrop(std::optional<Work> work) {
    const std::vector<std::string> paths = droppedPaths();
    // The size is checked before emptiness, so a drop with no usable paths reaches the second
    // check and does nothing.
    if (paths.size() > 1) {
        runOnSeveral(paths, work);
        return;
    }
    if (paths.empty())
        return;
    const std::string &path = paths.front();
    // With no work given, workFor looks at the single file to choose between protecting and
    // restoring.
    const Work todo = work ? *work : workFor(path);
    if (todo == Work::protect)
        loadPath(unit::label1, say(texts::encryptPictureStep), path);
    else
        loadPath(unit::label2, say(texts::decryptPictureStep), path);
}

} // namespace

extern "C" void onDropOnEncrypt(int32_t, int32_t, int32_t) {
    onDrop(Work::protect);
}
extern "C" void onDropOnDecrypt(int32_t, int32_t, int32_t) {
    onDrop(Work::restore);
}
extern "C" void onDropElsewhere(int32_t, int32_t, int32_t) {
    onDrop(std::nullopt);
}

} // namespace rozorav
