// Several files at once: each protected or restored beside itself with one
// password, never over an existing file, and one summary at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rozorav {

enum class Work { protect, restore };

// True when `bytes` are a protected file: the strong format's start, or the
// legacy marker anywhere.
bool looksProtected(std::span<const uint8_t> bytes);

// Where the work on `path` (GB18030) writes: PATH.rzv when protecting; when
// restoring a legacy file, the path without ".rzv", or PATH.restored when it
// has no such suffix.
std::string protectedTarget(const std::string &path);
std::string legacyRestoredTarget(const std::string &path);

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

// Protects or restores every file of `paths` (GB18030) with the password box's
// password, writing beside each without a dialog, then shows the summary.
// `work` decides for every file; without it, each file's content does. An
// empty or unusable password is told and nothing is done.
void runOnSeveral(const std::vector<std::string> &paths, std::optional<Work> work);

} // namespace rozorav
