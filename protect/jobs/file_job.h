// One run of rozorav-cli over one file or many: protects in the strong format
// (or the legacy one on request) and restores either format, recognised by
// content. One password and one Keyring serve every file of the run, so that
// protecting derives the key once and restoring once per distinct salt.
#pragma once

#include "job_error.h"
#include "job_files.h"
#include "job_messages.h"
#include "progress.h"

#include "strong/keyring.h"

#include <optional>
#include <string>
#include <vector>

namespace rozorav::cli {

struct RunSettings {
    Language language = Language::english;
    bool force = false;  // replace existing outputs
    bool legacy = false; // protect in the legacy format
    // The costs that protecting writes; anything else is for tests.
    protect::strong::KdfParams kdf = protect::strong::fixedKdfParams;
};

class FileRun {
  public:
    // 'keyring' holds the password as UTF-8, for the strong format;
    // 'passwordGbk' is the same password in GBK for the legacy format (nullopt
    // when it has no GBK form: legacy files then never fit). Both outlive the run.
    FileRun(RunSettings settings, protect::strong::Keyring &keyring,
            std::optional<std::string> passwordGbk, TerminalProgress &progress);

    // Writes 'outputPath' (already checked with checkOutput) from 'input'.
    // Throws CliError; nothing is left at 'outputPath' after a failure.
    void protectTo(InputFile &input, const std::string &outputPath);

    // Restores 'input' to 'outputPath' (already checked), whatever its format.
    // The output appears only once the whole file authenticated (strong) or
    // the password fits (legacy). Throws CliError.
    void restoreTo(InputFile &input, const std::string &outputPath);

    // Protects each file to the same path with ".rzv" appended. An existing
    // output is skipped unless the run forces. Messages go to standard error;
    // a summary line to standard output when there is more than one file.
    // Returns the highest exit status of the files (a skipped file counts 0).
    int protectEach(const std::vector<std::string> &paths);

    // Restores each file into its own folder: a strong file under its stored
    // name made safe by usableStoredName(), a legacy file under its own name
    // without ".rzv" (or with ".restored" added when it has no such suffix).
    // Otherwise as protectEach(); each written name goes to standard output.
    int restoreEach(const std::vector<std::string> &paths);

  private:
    int each(const std::vector<std::string> &paths, bool protecting);
    void protectOne(const std::string &path);
    std::string restoreOne(const std::string &path);
    void checkOrSkip(const InputFile &input, const std::string &target) const;
    bool startsStrong(InputFile &input);
    protect::strong::Error strongRestore(InputFile &input, const std::string &target,
                                         std::string *storedName);
    enum class LegacyOutcome { restored, doesNotFit, noMarker };
    template <typename BeforeWriting>
    LegacyOutcome legacyRestore(InputFile &input, const std::string &target,
                                BeforeWriting beforeWriting);
    CliError strongFailure(protect::strong::Error error, const InputFile &input) const;
    CliError legacyFailure(LegacyOutcome outcome, const InputFile &input) const;

    RunSettings settings_;
    protect::strong::Keyring &keyring_;
    std::optional<std::string> passwordGbk_;
    TerminalProgress &progress_;
};

} // namespace rozorav::cli
