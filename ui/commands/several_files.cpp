#include "several_files.h"

#include "file_output.h"
#include "gbk.h"
#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "protected_format.h"
#include "strong/stored_name.h"
#include "strong/strong_format.h"
#include "strong_files.h"
#include "units.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace rozorav {
namespace {

namespace strong = protect::strong;

const std::string kSuffix = ".rzv";

std::span<const uint8_t> bytesOf(const Buffer &b) {
    return b.bytes();
}

std::string baseName(const std::string &pathGb18030) {
    // '/' is one byte in GB18030 and never inside a multi-byte character.
    return pathGb18030.substr(pathGb18030.find_last_of('/') + 1);
}

bool exists(const std::string &pathGb18030) {
    return files::targetKind(fileSystemPath(pathGb18030)) != files::TargetKind::missing;
}

// One run's password, in the two forms the formats take, and its keys.
struct Run {
    std::string passwordGbk;
    std::string passwordUtf8;
    std::unique_ptr<strong::Keyring> keyring; // made at the first strong file
    Tally tally;

    strong::Keyring &keys() {
        if (!keyring)
            keyring = std::make_unique<strong::Keyring>(passwordUtf8);
        return *keyring;
    }
    void failed(const std::string &path, const std::string &reason) {
        ++tally.failed;
        if (tally.failures.size() < kNamedFailures)
            tally.failures.push_back(baseName(path) + messages::nameAndReason + reason);
    }
    // Counts what writing `path`'s output came to.
    void counted(const std::string &path, const std::optional<FileProblem> &problem) {
        if (!problem)
            ++tally.done;
        else if (problem->kind == FileProblem::Kind::exists)
            ++tally.skipped;
        else
            failed(path, problem->message + problem->reason);
    }
};

// Writes `bytes` to a new file at `target`; never over an existing one.
std::optional<FileProblem> writeNew(const std::string &target, std::span<const uint8_t> bytes) {
    files::AtomicFile out;
    files::Outcome o = out.open(fileSystemPath(target), false, std::nullopt);
    if (o.ok())
        o = out.write(bytes);
    if (o.ok())
        o = out.commit();
    if (o.failure == files::Failure::exists)
        return FileProblem{FileProblem::Kind::exists, "", ""};
    if (!o.ok())
        return FileProblem{
            FileProblem::Kind::onFile, messages::cannotSave,
            gbk::fromUtf8(o.errorNumber ? std::strerror(o.errorNumber) : "").value_or("")};
    return std::nullopt;
}

void protectOne(Run &run, const std::string &path, std::span<const uint8_t> picture,
                bool strongFormat) {
    const std::string target = protectedTarget(path);
    if (exists(target)) {
        ++run.tally.skipped;
        return;
    }
    if (strongFormat) {
        run.counted(path, sealInto(run.keys(), picture, path, target, false));
        return;
    }
    if (protect::holdsMarker(run.passwordGbk))
        return run.failed(path, messages::passwordHoldsMarker);
    if (!protect::restorable(picture, run.passwordGbk))
        return run.failed(path, messages::cannotRestoreLater);
    run.counted(path, writeNew(target, protect::protect(picture, run.passwordGbk)));
}

void restoreLegacy(Run &run, const std::string &path, std::span<const uint8_t> file,
                   const char *failure) {
    const std::optional<std::vector<uint8_t>> picture = protect::restore(file, run.passwordGbk);
    if (!picture)
        return run.failed(path, failure);
    const std::string target = legacyRestoredTarget(path);
    if (exists(target)) {
        ++run.tally.skipped;
        return;
    }
    run.counted(path, writeNew(target, *picture));
}

void restoreOne(Run &run, const std::string &path, std::span<const uint8_t> file) {
    if (!strong::looksStrong(file))
        return restoreLegacy(run, path, file, messages::legacyWrongPassword);
    const strong::Opened peeked = peekName(run.keys(), file);
    if (peeked.error != strong::Error::None)
        // A legacy file may start like a strong one by chance.
        return restoreLegacy(run, path, file, openFailureMessage(peeked.error));
    const std::string input = fileSystemPath(path);
    const std::string folder = input.substr(0, input.find_last_of('/') + 1);
    const std::string target =
        fromFileSystem(folder + strong::usableStoredName(peeked.storedName, input));
    if (exists(target)) {
        ++run.tally.skipped;
        return;
    }
    run.counted(path, openInto(run.keys(), file, target, false));
}

} // namespace

bool looksProtected(std::span<const uint8_t> bytes) {
    return strong::looksStrong(bytes) ||
           std::search(bytes.begin(), bytes.end(), protect::marker.begin(),
                       protect::marker.end()) != bytes.end();
}

std::string protectedTarget(const std::string &path) {
    return path + kSuffix;
}

std::string legacyRestoredTarget(const std::string &path) {
    if (path.size() > kSuffix.size() && path.ends_with(kSuffix) &&
        path[path.size() - kSuffix.size() - 1] != '/')
        return path.substr(0, path.size() - kSuffix.size());
    return path + ".restored";
}

std::string summaryText(const Tally &tally) {
    std::string text = messages::summaryDone + std::to_string(tally.done) +
                       messages::summarySkipped + std::to_string(tally.skipped) +
                       messages::summaryPieces;
    if (tally.skipped)
        text += messages::skippedNote;
    text += messages::summaryFailed + std::to_string(tally.failed) + messages::summaryEnd;
    for (const std::string &failure : tally.failures)
        text += "\n" + failure;
    if (static_cast<size_t>(tally.failed) > tally.failures.size())
        text += std::string("\n") + messages::moreFailures;
    return text;
}

void runOnSeveral(const std::vector<std::string> &paths, std::optional<Work> work) {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(messages::passwordUnencodable);
        return;
    }
    if (password.value.view().empty()) {
        kernel::messageBox(messages::passwordNeeded);
        return;
    }
    Run run;
    run.passwordGbk = std::string(password.value.view());
    // GBK always converts; strong passwords are the typed characters' UTF-8 bytes.
    run.passwordUtf8 = gbk::toUtf8(run.passwordGbk).value_or(std::string());
    // Never chosen, the save dialog's format is the strong one here.
    const bool strongFormat =
        rememberedTypeIndex(messages::protectTypes) != messages::legacyTypeIndex;
    for (const std::string &path : paths) {
        const Outcome<Buffer> file = kernel::readFile(path.c_str());
        if (!file.ok) {
            run.failed(path, messages::cannotRead + file.reason);
            continue;
        }
        const Work todo = work                                  ? *work
                          : looksProtected(bytesOf(file.value)) ? Work::restore
                                                                : Work::protect;
        if (todo == Work::protect)
            protectOne(run, path, bytesOf(file.value), strongFormat);
        else
            restoreOne(run, path, bytesOf(file.value));
    }
    const std::string summary = summaryText(run.tally);
    kernel::messageBox(summary.c_str());
}

} // namespace rozorav
