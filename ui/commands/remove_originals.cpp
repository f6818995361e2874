/*
 * Removes the pictures after a protect when the user agrees. offerToRemove asks, removeAll runs
 * the engine's removeOriginal on each picture inside one off-thread job, and outcomeText turns the
 * resulting Removal into the closing message. A picture that fails is kept and the loop moves on,
 * remembering only the first such name and reason. Running out of memory ends the loop, and the
 * pictures not yet reached are kept.
 */
#include "remove_originals.h"

#include "file_job.h"
#include "kernel_calls.h"
#include "path_parts.h"
#include "texts.h"
#include "window_jobs.h"

#include <optional>

namespace rozorav {
namespace {

// Counts the pictures removed. firstKept and firstReason are always assigned together, so either
// both hold or neither does.
struct Removal {
    size_t removed = 0;
    // The first picture kept and why; nullopt when every one went.
    std::optional<std::string> firstKept;
    std::optional<jobs::JobError> firstReason;
};

Removal removeAll(const std::vector<ProtectedPicture> &pictures, protect::strong::Keyring &keyring,
                  std::string_view passwordGbk) {
    Removal removal;
    StripProgress progress;
    jobs::FileRun run(windowRunSettings(false, false), keyring, passwordGbk, progress);
    const auto stopped = runInJob(progress, [&] {
        for (const ProtectedPicture &each : pictures) {
            try {
                run.removeOriginal(each.picture, each.protectedFile);
                ++removal.removed;
            } catch (const jobs::JobError &error) {
                if (!removal.firstReason) {
                    removal.firstKept = each.picture;
                    removal.firstReason = error;
                }
            }
        }
    });
    // Running out of memory ends the job: the pictures not reached stay.
    if (stopped && !removal.firstReason) {
        // With no earlier failure, every picture before the stopped one went, so removed is its
        // index: after two removals, pictures[2] is the one kept.
        removal.firstKept = pictures[removal.removed].picture;
        removal.firstReason = stopped;
    }
    return removal;
}

std::string outcomeText(const Removal &removal, size_t count) {
    if (count == 1)
        return removal.firstReason ? say(texts::originalKept) + windowMessage(*removal.firstReason)
                                   : std::string(say(texts::originalRemoved));
    // For several pictures the kept count is count minus removed: five pictures with three removed
    // read 3 and 2.
    std::string text = say(texts::removedCount) + std::to_string(removal.removed) +
                       say(texts::keptCount) + std::to_string(count - removal.removed) +
                       say(texts::keptEnd);
    if (removal.firstReason)
        text += "\n" + fromFileSystem(std::string(jobs::baseName(*removal.firstKept))) +
                say(texts::nameAndReason) + windowMessage(*removal.firstReason);
    return text;
}

} // namespace

void offerToRemove(const std::string &doneGbk, const std::vector<ProtectedPicture> &pictures,
                   protect::strong::Keyring &keyring, std::string_view passwordGbk) {
    if (pictures.empty()) {
        kernel::messageBox(doneGbk.c_str());
        return;
    }
    const bool one = pictures.size() == 1;
    if (!kernel::offerChoice(doneGbk.c_str(),
                             say(one ? texts::removeOriginal : texts::removeOriginals)))
        return;
    const Removal removal = removeAll(pictures, keyring, passwordGbk);
    kernel::messageBox(outcomeText(removal, pictures.size()).c_str());
}

} // namespace rozorav
