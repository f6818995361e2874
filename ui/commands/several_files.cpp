/*
 * Runs one batch over several files. runOnSeveral checks the password box's text and sorts each
 * path into a protect list or a restore list, using the given Work or else workFor's look at the
 * content. It then runs both lists through one FileRun in a single off-thread job. Counting
 * tallies every outcome into a Tally. KeepingProtected forwards to Counting and also keeps each
 * written protected file, so summaryText's summary can go with the offer to remove those pictures.
 */
#include "several_files.h"

#include "file_job.h"
#include "file_output.h"
#include "kernel_calls.h"
#include "texts.h"
#include "path_step.h"
#include "protected_format.h"
#include "remove_originals.h"
#include "units.h"
#include "window_jobs.h"

namespace rozorav {
namespace {

namespace strong = protect::strong;

// Counts each file's outcome and names the first failures.
class Counting : public jobs::BatchListener {
  public:
    explicit Counting(Tally &tally) : tally_(tally) {}
    void written(const std::string &, const std::string &) override { ++tally_.done; }
    void skipped(const std::string &, const std::string &) override { ++tally_.skipped; }
    // Goes through failedFor, so engine failures and the special files refused before the run
    // share one count and one list.
    void failed(const std::string &input, const jobs::JobError &error) override {
        failedFor(input, windowMessage(error));
    }
    // `input` failed for `reason` (GBK).
    void failedFor(const std::string &input, const std::string &reason) {
        ++tally_.failed;
        // Only the first kNamedFailures are named. A fourth failure still counts, and summaryText
        // then adds the line for more.
        if (tally_.failures.size() < kNamedFailures)
            tally_.failures.push_back(fromFileSystem(std::string(jobs::baseName(input))) +
                                      say(texts::nameAndReason) + reason);
    }

  private:
    Tally &tally_;
};

// Counts as Counting does and keeps the pictures protected in this run, for
// the offer to remove them.
class KeepingProtected : public jobs::BatchListener {
  public:
    KeepingProtected(Counting &counting, std::vector<ProtectedPicture> &pictures)
        : counting_(counting), pictures_(pictures) {}
    void written(const std::string &input, const std::string &output) override {
        counting_.written(input, output);
        // Only written files are kept here. A skipped input, whose output already existed, is not
        // offered for removal.
        pictures_.push_back({input, output});
    }
    void skipped(const std::string &input, const std::string &why) override {
        counting_.skipped(input, why);
    }
    void failed(const std::string &input, const jobs::JobError &error) override {
        counting_.failed(input, error);
    }

  private:
    Counting &counting_;
    std::vector<ProtectedPicture> &pictures_;
};

} // namespace

std::string summaryText(const Tally &tally) {
    std::string text = say(texts::summaryDone) + std::to_string(tally.done) +
                       say(texts::summarySkipped) + std::to_string(tally.skipped) +
                       say(texts::summaryPieces);
    if (tally.skipped)
        text += say(texts::skippedNote);
    text += say(texts::summaryFailed) + std::to_string(tally.failed) + say(texts::summaryEnd);
    for (const std::string &failure : tally.failures)
        text += "\n" + failure;
    // With five failed and three named, the extra line is added; with exactly three failed, it is
    // not.
    if (static_cast<size_t>(tally.failed) > tally.failures.size())
        text += std::string("\n") + say(texts::moreFailures);
    return text;
}

Work workFor(const std::string &path) {
    // A FIFO would hold the window until someone writes to it.
    if (files::targetKind(fileSystemPath(path)) == files::TargetKind::special)
        return Work::protect;
    // Constructing the input throws when the file cannot be opened. Such a file goes to protect,
    // so that step reports it.
    try {
        jobs::InputFile input(windowLanguageInUse(), fileSystemPath(path));
        return jobs::FileRun::looksProtected(input) ? Work::restore : Work::protect;
    } catch (const jobs::JobError &) {
        return Work::protect;
    }
}

void runOnSeveral(const std::vector<std::string> &paths, std::optional<Work> work) {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    // When the box's text cannot be read as a password, only a message is shown and nothing runs.
    if (!password.ok) {
        kernel::messageBox(say(texts::passwordUnencodable));
        return;
    }
    const std::string_view passwordGbk = password.value.view();
    if (passwordGbk.empty()) {
        kernel::messageBox(say(texts::passwordNeeded));
        return;
    }
    // Never chosen, the save dialog's format is the strong one here too.
    const bool legacy = rememberedTypeIndex(say(texts::protectTypes)) == texts::legacyTypeIndex;
    Tally tally;
    Counting counting(tally);
    std::vector<std::string> toProtect;
    std::vector<std::string> toRestore;
    // Special files are counted as failures here, before the password checks below, which may
    // still end the run and discard the tally.
    for (const std::string &path : paths) {
        // A device or a FIFO could hold the window or never end.
        if (files::targetKind(fileSystemPath(path)) == files::TargetKind::special)
            counting.failedFor(fileSystemPath(path), say(texts::notRegularFile));
        else
            ((work ? *work : workFor(path)) == Work::protect ? toProtect : toRestore)
                .push_back(fileSystemPath(path));
    }
    // Both password checks apply only when something will be protected; a batch of restores alone
    // skips them.
    if (!toProtect.empty() && !legacy && passwordGbk == texts::presetPassword) {
        kernel::messageBox(say(texts::presetNotForStrong));
        return;
    }
    if (!toProtect.empty() && legacy && protect::holdsMarker(passwordGbk)) {
        kernel::messageBox(say(texts::passwordHoldsMarker));
        return;
    }
    // One keyring and one FileRun serve the protect list, the restore list and the later removal
    // offer.
    strong::Keyring keyring(strongPassword(passwordGbk));
    StripProgress progress;
    jobs::FileRun run(windowRunSettings(legacy, false), keyring, passwordGbk,
                      progress);
    std::vector<ProtectedPicture> protectedNow;
    KeepingProtected protecting(counting, protectedNow);
    if (const auto failure = runInJob(progress, [&] {
            run.protectEach(toProtect, protecting);
            run.restoreEach(toRestore, counting);
        }))
        counting.failed({}, *failure);
    // With no pictures protected, offerToRemove shows the summary alone.
    offerToRemove(summaryText(tally), protectedNow, keyring, passwordGbk);
}

} // namespace rozorav
