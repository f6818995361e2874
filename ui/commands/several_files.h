// Several files at once: each protected or restored beside itself with one
// password and one key derivation, never over an existing file, and one
// summary at the end. The engine's batch does the work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rozorav {

enum class Work { protect, restore };

// The outcome of a run over several files.
struct Tally {
    int done = 0;
    int skipped = 0; // the output existed and was left alone
    int failed = 0;
    std::vector<std::string> failures; // "name：reason" (GBK), the first few only
};

// How many failures the summary names.
inline constexpr size_t kNamedFailures = 3;

// The summary (GBK): the three counts (a note on the skipped ones when there
// are any), then the named failures one a line, and "……" when more failed
// than are named.
std::string summaryText(const Tally &tally);

// What the file at `path` (GB18030) is by its content: a protected file (the
// strong start, or the legacy marker anywhere) is for restoring. A file that
// cannot be read is for protecting, whose step then reports it.
Work workFor(const std::string &path);

// Protects or restores every file of `paths` (GB18030) with the password box's
// password, writing beside each without a dialog, then shows the summary,
// offering to remove the pictures protected in this run.
// `work` decides for every file; without it, each file's content does. An
// empty or unusable password is told and nothing is done.
void runOnSeveral(const std::vector<std::string> &paths, std::optional<Work> work);

} // namespace rozorav
