// One run of rozorav-cli over one file or many: protects in the strong format
// (or the legacy one on request) and restores either format, recognised by
// content. One password and one Keyring serve every file of the run, so that
// protecting derives the key once and restoring once per distinct salt.
#pragma once

#include "job_error.h"
#include "job_files.h"
#include "job_messages.h"
#include "job_progress.h"
#include "names.h"
#include "protected_format.h"
#include "secret_text.h"

#include "strong/keyring.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rozorav::jobs {

struct RunSettings {
    Language language = Language::english;
    bool force = false;  // replace existing outputs
    bool legacy = false; // protect in the legacy format
    // protectEach: remove each picture once its protected file is verified
    bool removeOriginals = false;
    // The costs that protecting writes; anything else is for tests.
    protect::strong::KdfParams kdf = protect::strong::fixedKdfParams;
    // The encoding of the paths given, as gbk::convert names it; nullptr: the
    // tool's textEncoding().
    const char *pathEncoding = nullptr;
};

// Where a streamed output goes as it is made (standard output, for the
// command-line tool): nothing is held back, and nothing can be taken back.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    // Throws JobError (file status) when the bytes cannot be written.
    virtual void write(std::span<const uint8_t> bytes) = 0;
};

// What a run over several files tells as it goes, one call per file.
class BatchListener {
  public:
    virtual ~BatchListener() = default;
    virtual void written(const std::string &input, const std::string &output) = 0;
    // The output existed and was left alone; `why` says so.
    virtual void skipped(const std::string &input, const std::string &why) = 0;
    virtual void failed(const std::string &input, const JobError &error) = 0;
};

// The outcome of a run over several files.
struct Tally {
    unsigned done = 0;
    unsigned skipped = 0;
    unsigned failed = 0;
    unsigned removed = 0; // originals removed after a verified protect
    int worst = exitDone; // the highest status of the files; a skipped one counts 0
};

// What a protected file turned out to be once read through with the password.
struct Examined {
    bool strong = false;    // false: the legacy rule is the one to apply
    std::string storedName; // a strong file's, as stored (see safeRestoredName)
};

class FileRun {
  public:
    // 'keyring' holds the password as UTF-8, for the strong format;
    // 'passwordGbk' is the same password in GBK for the legacy format (nullopt
    // when it has no GBK form: legacy files then never fit). The run keeps no
    // copy of either: both stay the caller's, in guarded memory where the
    // caller holds them so, and outlive the run.
    FileRun(RunSettings settings, protect::strong::Keyring &keyring,
            std::optional<std::string_view> passwordGbk, JobProgress &progress);

    // Writes 'outputPath' (already checked with checkOutput) from 'input'.
    // Throws JobError; nothing is left at 'outputPath' after a failure.
    void protectTo(InputFile &input, const std::string &outputPath);

    // Restores 'input' to 'outputPath' (already checked), whatever its format.
    // The output appears only once the whole file authenticated (strong) or
    // the password fits (legacy). Throws JobError.
    void restoreTo(InputFile &input, const std::string &outputPath);

    // Protects what `source` gives, read once as it comes (standard input),
    // to 'outputPath' (already checked with refuseTarget) in the strong format,
    // with no stored name: a restore names it after the protected file.
    // `sourceName` names the source in messages. Throws JobError; nothing is
    // left at 'outputPath' after a failure.
    void protectStream(protect::strong::ByteSource &source, const std::string &sourceName,
                       const std::string &outputPath);

    // Restores 'input' to `out` as it is read. A strong file goes out chunk by
    // chunk as each authenticates, so damage found later ends the run after
    // part of the file has gone: the JobError then says how many bytes went
    // and that they are incomplete. A legacy file goes out only once the
    // password is found to fit. Throws JobError.
    void restoreToStream(InputFile &input, OutputStream &out);

    // Reads `input` through with the password without writing anything: a
    // strong file is authenticated whole and its stored name learnt; a file
    // that only looks strong but fits the legacy rule, and any file without
    // the strong start, is left to the legacy rule. Throws JobError for a
    // strong file that neither opens nor fits. `input` is rewound.
    Examined examine(InputFile &input);

    // True when `input` starts as a strong file does; `input` is rewound.
    static bool startsStrong(InputFile &input);

    // True when `input` is a protected file by its content: the strong start,
    // or the legacy marker anywhere. `input` is rewound.
    static bool looksProtected(InputFile &input);

    // Restores `input` into memory only, whatever its format: the picture's
    // bytes in guarded memory, wiped when released; nothing is written.
    // Throws JobError as restoreTo() does.
    SecretText restoreToMemory(InputFile &input);

    // Reads `protectedPath` back from the disk, restores it in memory with
    // the run's password (every chunk authenticated, or the legacy split) and
    // compares it with `picturePath`; only when they are equal, and neither
    // changed meanwhile, is the picture removed. Throws JobError otherwise
    // (Failure::notVerified when they differ), and the picture stays.
    void removeOriginal(const std::string &picturePath, const std::string &protectedPath);

    // Protects each file to protectedPath(). An existing output is skipped
    // unless the run forces. Each file's outcome goes to `listener`.
    Tally protectEach(const std::vector<std::string> &paths, BatchListener &listener);

    // Restores each file into its own folder: a strong file under
    // strongRestoredPath(), a legacy file under legacyRestoredPath().
    // Otherwise as protectEach().
    Tally restoreEach(const std::vector<std::string> &paths, BatchListener &listener);

  private:
    bool givesBack(InputFile &protectedFile, InputFile &picture);
    bool givesBackByLegacyRule(InputFile &protectedFile, InputFile &picture);
    Tally each(const std::vector<std::string> &paths, bool protecting, BatchListener &listener);
    std::string protectOne(const std::string &path);
    std::string restoreOne(const std::string &path);
    void checkOrSkip(const InputFile &input, const std::string &target) const;
    template <typename BeforeWriting>
    void fallBackToLegacy(protect::strong::Error error, InputFile &input,
                          const std::string &target, BeforeWriting beforeWriting);
    protect::strong::Error strongRestore(InputFile &input, const std::string &target,
                                         std::string *storedName);
    enum class LegacyOutcome { restored, doesNotFit, noMarker };
    template <typename BeforeWriting>
    LegacyOutcome legacyRestore(InputFile &input, const std::string &target,
                                BeforeWriting beforeWriting);
    JobError strongFailure(protect::strong::Error error, const InputFile &input) const;
    JobError legacyFailure(LegacyOutcome outcome, const InputFile &input) const;

    // `plan` is set when the password fits (restored).
    LegacyOutcome findLegacyPlan(InputFile &input, protect::RestorePlan *plan);
    LegacyOutcome legacyToStream(InputFile &input, OutputStream &out);
    JobError strongFailure(protect::strong::Error error, const std::string &path) const;
    std::string toUtf8(std::string_view name) const;
    std::string fromUtf8(std::string_view name) const;
    const char *pathEncoding() const;

    RunSettings settings_;
    protect::strong::Keyring &keyring_;
    std::optional<std::string_view> passwordGbk_;
    JobProgress &progress_;
};

} // namespace rozorav::jobs
