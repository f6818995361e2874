/*
 * Runs protect and restore jobs on files in two formats. The strong format goes through the
 * library's seal and open, fed by adapters that catch JobError inside the library's callbacks and
 * throw it again once the library returns. The legacy format rearranges the file around a
 * separator, planned by protect's scanners. Restoring picks strong by its magic bytes and falls
 * back to the legacy rule when a strong attempt fails and a GBK password is present. Each job
 * checks, in order, source errors, sink errors and input.checkUnchanged before it commits its
 * AtomicOutput. each() runs a job per path and sorts results into a Tally.
 */
#include "file_job.h"

#include "file_output.h"
#include "gbk.h"
#include "platform.h"
#include "protected_format.h"
#include "names.h"
#include "strong/strong_format.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace rozorav::jobs {

namespace strong = protect::strong;

namespace {

// 1 MiB, used by every scan loop and by copyRange.
constexpr size_t kScanBuffer = 1 << 20;

// The view borrows text's bytes, so text must outlive it.
std::span<const uint8_t> asBytes(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// The library must not unwind through its chunk loop: a failure is kept here
// and thrown once it has returned.
class InputSource : public strong::ByteSource {
  public:
    explicit InputSource(InputFile &input) : input_(input) {}
    // Returns nullopt to the library in place of a throw. A later failure replaces an earlier one.
    std::optional<size_t> read(std::span<uint8_t> into) override {
        try {
            return input_.read(into);
        } catch (const JobError &error) {
            error_ = error;
            return std::nullopt;
        }
    }
    std::optional<uint64_t> size() const override { return input_.size(); }
    void rethrow() const {
        if (error_)
            throw *error_;
    }

  private:
    InputFile &input_;
    std::optional<JobError> error_;
};

// Writes on a thread of its own, so that the disk takes one batch while the
// library reads and seals (or opens) the next. Two buffers of one batch each
// (4 MiB) bound the memory. Without an output it only lets the bytes pass.
class OutputSink : public strong::ByteSink {
  public:
    // The writer thread is started only when there is an output.
    explicit OutputSink(AtomicOutput *output) : output_(output) {
        if (output_ != nullptr)
            writer_ = std::thread([this] { writeQueued(); });
    }
    // Joins the writer even on an exception path, so the thread never outlives the buffers it
    // uses.
    ~OutputSink() override { finish(); }
    OutputSink(const OutputSink &) = delete;
    OutputSink &operator=(const OutputSink &) = delete;

    // Copies the batch, so the caller may reuse its span. write() waits only while the next buffer
    // is still queued. For example, batches A and B fill buffers 0 and 1; a third batch waits
    // until the writer has emptied 0. After a writer failure it returns false, so the library
    // stops.
    bool write(std::span<const uint8_t> bytes) override {
        if (output_ == nullptr)
            return true;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return error_ || !full_[next_]; });
        if (error_)
            return false;
        std::vector<uint8_t> &buffer = buffers_[next_];
        buffer.assign(bytes.begin(), bytes.end());
        full_[next_] = true;
        next_ ^= 1;
        changed_.notify_all();
        return true;
    }

    // Waits until everything queued is written; then throws the first failure.
    void rethrow() {
        finish();
        // The writer has been joined by now, so error_ no longer changes.
        if (error_)
            throw *error_;
    }

  private:
    // Setting done_ lets the writer drain what is queued before it returns. After the join,
    // further calls return at once.
    void finish() {
        if (!writer_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }

    // Visits the buffers in the same alternation that write() fills them, so batches reach the
    // output in order. The lock is dropped during the write, so write() can fill the other buffer
    // meanwhile.
    void writeQueued() {
        for (size_t at = 0;; at ^= 1) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return full_[at] || done_; });
            if (!full_[at])
                return; // done, and nothing left
            lock.unlock();
            std::optional<JobError> failed;
            try {
                output_->write(buffers_[at]);
            } catch (const JobError &error) {
                failed = error;
            }
            lock.lock();
            // The buffer is marked empty even on failure, so a write() waiting for it wakes and
            // sees error_.
            full_[at] = false;
            if (failed && !error_)
                error_ = std::move(failed);
            changed_.notify_all();
            if (error_)
                return;
        }
    }

    AtomicOutput *output_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t> buffers_[2];
    // True while a buffer holds bytes not yet written.
    bool full_[2] = {false, false};
    size_t next_ = 0; // the buffer that write() fills next
    bool done_ = false;
    // Only the first writer failure is kept; guarded by mutex_.
    std::optional<JobError> error_;
};

// File names are bytes in the paths' encoding; the stored name is UTF-8.
// Where a name does not convert, its bytes are kept: UTF-8 is the best guess.
std::string convertName(std::string_view name, const char *codeset, bool toUtf8) {
    // A UTF-8 path encoding needs no conversion in either direction.
    if (std::strcmp(codeset, "UTF-8") == 0)
        return std::string(name);
    const auto converted =
        toUtf8 ? gbk::convert(name, codeset, "UTF-8") : gbk::convert(name, "UTF-8", codeset);
    return converted ? *converted : std::string(name);
}

// Watches bytes read in pieces for the legacy marker, which may straddle two.
class MarkerWatch {
  public:
    // Keeps the last marker.size() - 1 bytes between calls. For example, with an 8-byte marker
    // split 4/4 across two reads, the 7 kept bytes plus the new read contain all 8. Once the
    // marker is seen, further bytes are ignored.
    void feed(std::span<const uint8_t> bytes) {
        if (seen_)
            return;
        const std::string_view marker = protect::marker;
        carry_.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        seen_ = carry_.find(marker) != std::string::npos;
        carry_.erase(0, carry_.size() - std::min(carry_.size(), marker.size() - 1));
    }
    bool seen() const { return seen_; }

  private:
    std::string carry_; // the last bytes fed, too few to hold the marker
    bool seen_ = false;
};

// Thrown when the target already exists without force. each() catches it apart from JobError, so
// the path counts as skipped, not failed.
struct Skipped {
    std::string message;
};

// Passes what the library opens on to a stream, counting it; a failure is
// kept and thrown once the library has returned, as InputSource does.
class StreamSink : public strong::ByteSink {
  public:
    explicit StreamSink(OutputStream &out) : out_(out) {}
    bool write(std::span<const uint8_t> bytes) override {
        try {
            out_.write(bytes);
        } catch (const JobError &error) {
            error_ = error;
            return false;
        }
        // Only bytes the stream accepted are counted. restoreToStream uses the count to tell
        // whether output has begun.
        written_ += bytes.size();
        return true;
    }
    uint64_t written() const { return written_; }
    void rethrow() const {
        if (error_)
            throw *error_;
    }

  private:
    OutputStream &out_;
    uint64_t written_ = 0;
    std::optional<JobError> error_;
};

// Reads `length` bytes of `input` from `offset` on to `out`, with read() alone.
void copyRange(InputFile &input, uint64_t offset, uint64_t length, OutputStream &out) {
    input.rewind();
    std::vector<uint8_t> buffer(kScanBuffer);
    for (uint64_t at = 0; at < offset + length;) {
        const size_t n = input.read(std::span(buffer).first(
            static_cast<size_t>(std::min<uint64_t>(buffer.size(), offset + length - at))));
        if (n == 0)
            throw input.changedError();
        const uint64_t from = std::max(at, offset);
        if (at + n > from)
            out.write(std::span(buffer).subspan(static_cast<size_t>(from - at),
                                                static_cast<size_t>(at + n - from)));
        at += n;
    }
}

} // namespace

FileRun::FileRun(RunSettings settings, strong::Keyring &keyring,
                 std::optional<std::string_view> passwordGbk, JobProgress &progress)
    : settings_(settings), keyring_(keyring), passwordGbk_(passwordGbk),
      progress_(progress) {}

JobError FileRun::strongFailure(strong::Error error, const InputFile &input) const {
    return strongFailure(error, input.path());
}

// Maps a library error to an exit status, a localized message and a Failure kind. Damage errors
// without a case of their own are caught by isDamage. CryptoUnavailable and unexpected errors
// carry no Failure kind; unexpected errors also carry the library's own text.
JobError FileRun::strongFailure(strong::Error error, const std::string &path) const {
    const Language language = settings_.language;
    switch (error) {
    case strong::Error::WrongPassword:
        return {exitPasswordDoesNotFit, message(language, Text::wrongPassword, {path}),
                Failure::wrongPassword};
    case strong::Error::EmptyPassword:
        return {exitUsage, message(language, Text::emptyPassword), Failure::emptyPassword};
    case strong::Error::NotThisFormat:
        return {exitDamaged, message(language, Text::notProtected, {path}), Failure::notProtected};
    case strong::Error::UnsupportedVersion:
        return {exitDamaged, message(language, Text::unsupportedVersion, {path}),
                Failure::damaged};
    case strong::Error::KdfParamsOutOfRange:
        return {exitDamaged, message(language, Text::kdfOverCap, {path}), Failure::damaged};
    case strong::Error::KdfParamsBelowMinimum:
        return {exitDamaged, message(language, Text::kdfBelowMinimum, {path}), Failure::damaged};
    case strong::Error::OutOfMemory:
        return {exitFile, message(language, Text::outOfMemory, {path}), Failure::outOfMemory};
    case strong::Error::CryptoUnavailable:
        return {exitFile, message(language, Text::cryptoUnavailable)};
    default:
        if (strong::isDamage(error))
            return {exitDamaged, message(language, Text::damaged, {path}), Failure::damaged};
        return {exitFile,
                message(language, Text::cannotRead, {path, std::string(strong::message(error))})};
    }
}

void FileRun::protectTo(InputFile &input, const std::string &outputPath) {
    struct ClearLine {
        JobProgress &progress;
        // The destructor clears the progress line on every exit, a throw included.
        ~ClearLine() { progress.clear(); }
    } clearLine{progress_};
    if (settings_.legacy) {
        // The legacy branch assumes passwordGbk_ holds a value.
        const std::string_view password = *passwordGbk_;
        // Refuses, before anything is written, a password with which the file
        // could never be restored. It stops at the first stray separator.
        protect::RestorableCheck check(input.size(), password);
        std::vector<uint8_t> buffer(kScanBuffer);
        uint64_t seen = 0;
        // Reading stops as soon as the check has decided, so a stray separator early on spares
        // reading the rest of the file.
        while (seen < input.size() && !check.decided()) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(buffer.size(), input.size() - seen));
            const size_t n = input.read(std::span(buffer).first(want));
            if (n == 0)
                throw input.changedError();
            check.feed(std::span(buffer).first(n));
            seen += n;
        }
        if (!check.restorable())
            throw JobError{exitPasswordDoesNotFit,
                           message(settings_.language, Text::neverRestorable, {input.path()})};
        const protect::ProtectPlan plan = protect::planProtect(input.size(), password);
        AtomicOutput output(settings_.language, outputPath, settings_.force, input.permissions());
        // The output is the tail, then the separator, then the head. checkUnchanged before commit
        // keeps a file that changed while it was copied from being committed.
        output.copyFrom(input, plan.tail.offset, plan.tail.length);
        output.write(asBytes(plan.separator));
        output.copyFrom(input, plan.head.offset, plan.head.length);
        input.checkUnchanged();
        output.commit();
        return;
    }
    AtomicOutput output(settings_.language, outputPath, settings_.force, input.permissions());
    InputSource source(input);
    OutputSink sink(&output);
    progress_.startFile(input.path());
    const strong::Error error =
        strong::seal(keyring_, toUtf8(storedNameFor(input.path())), source, sink,
                     {.kdf = settings_.kdf, .progress = progress_.callback()});
    // Order matters: a read or write failure is reported before the library's own error, which
    // would only echo it.
    source.rethrow();
    sink.rethrow();
    input.checkUnchanged();
    if (error != strong::Error::None)
        throw strongFailure(error, input);
    output.commit();
}

void FileRun::protectStream(strong::ByteSource &source, const std::string &sourceName,
                            const std::string &outputPath) {
    struct ClearLine {
        JobProgress &progress;
        ~ClearLine() { progress.clear(); }
    } clearLine{progress_};
    // There is no input file whose permissions could be copied, and the stored name is left empty.
    AtomicOutput output(settings_.language, outputPath, settings_.force, 0666);
    OutputSink sink(&output);
    progress_.startFile(sourceName);
    const strong::Error error = strong::seal(
        keyring_, {}, source, sink, {.kdf = settings_.kdf, .progress = progress_.callback()});
    sink.rethrow();
    if (error != strong::Error::None)
        throw strongFailure(error, sourceName);
    output.commit();
}

void FileRun::restoreToStream(InputFile &input, OutputStream &out) {
    // Output here goes straight to the stream, with no atomic file to discard. For that reason,
    // failures after the first byte are reworded by streamed().
    if (!startsStrong(input)) {
        if (!passwordGbk_)
            throw JobError{exitUsage, message(settings_.language, Text::passwordNotGbk)};
        if (const LegacyOutcome outcome = legacyToStream(input, out);
            outcome != LegacyOutcome::restored)
            throw legacyFailure(outcome, input);
        return;
    }
    InputSource source(input);
    StreamSink sink(out);
    progress_.startFile(input.path());
    const strong::Opened opened =
        strong::open(keyring_, source, sink, {.progress = progress_.callback()});
    // Cleared before any failure is thrown, so messages do not land on the progress line.
    progress_.clear();
    // Once bytes went out, every failure says that they are incomplete.
    const auto streamed = [&](JobError failure) {
        if (sink.written() == 0)
            return failure;
        const std::string written = std::to_string(sink.written());
        failure.message =
            failure.failure == Failure::damaged
                ? message(settings_.language, Text::damagedWhileStreaming, {input.path(), written})
                : message(settings_.language, Text::partlyStreamed, {failure.message, written});
        return failure;
    };
    sink.rethrow(); // standard output failed: its own message says so
    try {
        source.rethrow();
        input.checkUnchanged();
    } catch (const JobError &failure) {
        throw streamed(failure);
    }
    if (opened.error == strong::Error::None)
        return;
    // Nothing went out before the header proved the file strong: a failure
    // there may still be a legacy file that begins with the magic by chance.
    if (sink.written() == 0 && passwordGbk_) {
        input.rewind();
        if (legacyToStream(input, out) == LegacyOutcome::restored)
            return;
    }
    throw streamed(strongFailure(opened.error, input));
}

// Writes the second piece and then the first. copyRange rewinds for each one, so the file is read
// three times in all, counting the scan.
FileRun::LegacyOutcome FileRun::legacyToStream(InputFile &input, OutputStream &out) {
    protect::RestorePlan plan;
    const LegacyOutcome outcome = findLegacyPlan(input, &plan);
    if (outcome != LegacyOutcome::restored)
        return outcome;
    copyRange(input, plan.second.offset, plan.second.length, out);
    copyRange(input, plan.first.offset, plan.first.length, out);
    input.checkUnchanged();
    return outcome;
}

// A file shorter than the magic passes only the bytes it has. The rewind leaves the input at its
// start for the caller.
bool FileRun::startsStrong(InputFile &input) {
    std::array<uint8_t, strong::magicSize> first{};
    size_t got = 0;
    while (got < first.size()) {
        const size_t n = input.read(std::span(first).subspan(got));
        if (n == 0)
            break;
        got += n;
    }
    input.rewind();
    return strong::looksStrong(std::span(first).first(got));
}

// True for the strong magic or for the legacy marker anywhere in the file. Without a marker, the
// whole file is read.
bool FileRun::looksProtected(InputFile &input) {
    if (startsStrong(input))
        return true;
    std::vector<uint8_t> buffer(kScanBuffer);
    MarkerWatch watch;
    for (size_t n; !watch.seen() && (n = input.read(buffer)) > 0;)
        watch.feed(std::span(buffer).first(n));
    input.rewind();
    return watch.seen();
}

// An empty target makes a check-only pass whose sink drops the bytes. storedName is set even on
// failure and must not be null. Commit happens only with no error and an output.
strong::Error FileRun::strongRestore(InputFile &input, const std::string &target,
                                     std::string *storedName) {
    std::optional<AtomicOutput> output;
    if (!target.empty())
        output.emplace(settings_.language, target, settings_.force, input.permissions());
    InputSource source(input);
    OutputSink sink(output ? &*output : nullptr);
    progress_.startFile(input.path());
    strong::Opened opened =
        strong::open(keyring_, source, sink, {.progress = progress_.callback()});
    progress_.clear();
    source.rethrow();
    sink.rethrow();
    // A file cut or grown while it was read is reported as such, not as damage.
    input.checkUnchanged();
    if (opened.error == strong::Error::None && output)
        output->commit();
    *storedName = std::move(opened.storedName);
    return opened.error;
}

// Reading stops once the scanner has decided. Without a plan, a seen marker or a decided scanner
// means the password does not fit; otherwise the file has no marker at all.
FileRun::LegacyOutcome FileRun::findLegacyPlan(InputFile &input, protect::RestorePlan *plan) {
    protect::RestoreScanner scanner(*passwordGbk_);
    std::vector<uint8_t> buffer(kScanBuffer);
    MarkerWatch watch;
    while (!scanner.decided()) {
        const size_t n = input.read(buffer);
        if (n == 0)
            break;
        const std::span<const uint8_t> got = std::span(buffer).first(n);
        scanner.feed(got);
        watch.feed(got);
    }
    const std::optional<protect::RestorePlan> found = scanner.finish();
    if (!found)
        return watch.seen() || scanner.decided() ? LegacyOutcome::doesNotFit
                                                 : LegacyOutcome::noMarker;
    *plan = *found;
    return LegacyOutcome::restored;
}

template <typename BeforeWriting>
FileRun::LegacyOutcome FileRun::legacyRestore(InputFile &input, const std::string &target,
                                              BeforeWriting beforeWriting) {
    // One pass finds the separator; the kernel then copies the two pieces.
    protect::RestorePlan plan;
    if (const LegacyOutcome outcome = findLegacyPlan(input, &plan);
        outcome != LegacyOutcome::restored)
        return outcome;
    if (target.empty())
        return LegacyOutcome::restored; // it fits; nothing to write
    // Runs only once a plan is found and a target is set. restoreOne's existing-file check
    // therefore applies only to a file that fits.
    beforeWriting();
    AtomicOutput output(settings_.language, target, settings_.force, input.permissions());
    output.copyFrom(input, plan.second.offset, plan.second.length);
    output.copyFrom(input, plan.first.offset, plan.first.length);
    input.checkUnchanged();
    output.commit();
    return LegacyOutcome::restored;
}

template <typename BeforeWriting>
void FileRun::fallBackToLegacy(strong::Error error, InputFile &input, const std::string &target,
                               BeforeWriting beforeWriting) {
    // A legacy file may begin with the magic by chance: the legacy rule gets
    // its turn, and the strong failure is told only when that does not fit.
    if (passwordGbk_) {
        // The strong attempt consumed the input, so it starts over. The strong error is thrown
        // whenever the legacy rule does not restore, even if no marker was found.
        input.rewind();
        if (legacyRestore(input, target, beforeWriting) == LegacyOutcome::restored)
            return;
    }
    throw strongFailure(error, input);
}

// Only an authenticated strong file gives true with its stored name. A strong-looking file that
// fits the legacy rule gives false; one that fits neither throws the strong failure.
Examined FileRun::examine(InputFile &input) {
    if (!startsStrong(input))
        return {false, {}};
    std::string storedName;
    const strong::Error error = strongRestore(input, {}, &storedName);
    if (error == strong::Error::None) {
        input.rewind();
        return {true, std::move(storedName)};
    }
    fallBackToLegacy(error, input, {}, [] {});
    input.rewind();
    return {false, {}};
}

void FileRun::restoreTo(InputFile &input, const std::string &outputPath) {
    const Language language = settings_.language;
    if (startsStrong(input)) {
        std::string storedName;
        const strong::Error error = strongRestore(input, outputPath, &storedName);
        if (error != strong::Error::None)
            fallBackToLegacy(error, input, outputPath, [] {});
        return;
    }
    if (!passwordGbk_)
        throw JobError{exitUsage, message(language, Text::passwordNotGbk)};
    const LegacyOutcome outcome = legacyRestore(input, outputPath, [] {});
    if (outcome != LegacyOutcome::restored)
        throw legacyFailure(outcome, input);
}

JobError FileRun::legacyFailure(LegacyOutcome outcome, const InputFile &input) const {
    // A file without even the marker was never protected by either rule.
    if (outcome == LegacyOutcome::noMarker)
        return {exitDamaged, message(settings_.language, Text::notProtected, {input.path()}),
                Failure::notProtected};
    return {exitPasswordDoesNotFit,
            message(settings_.language, Text::passwordDoesNotFit, {input.path()}),
            Failure::doesNotFit};
}

// An existing regular file or symlink is skipped unless forced. Other kinds, and forced runs, are
// left to checkOutput.
void FileRun::checkOrSkip(const InputFile &input, const std::string &target) const {
    const files::TargetKind kind = files::targetKind(target);
    if (!settings_.force &&
        (kind == files::TargetKind::regular || kind == files::TargetKind::symlink))
        throw Skipped{message(settings_.language, Text::skipped, {input.path(), target})};
    checkOutput(settings_.language, input, target, settings_.force);
}

std::string FileRun::protectOne(const std::string &path) {
    InputFile input(settings_.language, path);
    const std::string target = protectedPath(path);
    checkOrSkip(input, target);
    protectTo(input, target);
    return target;
}

std::string FileRun::restoreOne(const std::string &path) {
    InputFile input(settings_.language, path);
    // The legacy target is fixed by the input path, while a strong target comes from the stored
    // name.
    const std::string legacy = legacyRestoredPath(path);
    auto skipOrCheck = [&] { checkOrSkip(input, legacy); };
    if (!startsStrong(input)) {
        if (!passwordGbk_)
            throw JobError{exitUsage, message(settings_.language, Text::passwordNotGbk)};
        const LegacyOutcome outcome = legacyRestore(input, legacy, skipOrCheck);
        if (outcome != LegacyOutcome::restored)
            throw legacyFailure(outcome, input);
        return legacy;
    }
    // The name is known only once the whole file authenticated: a first pass
    // checks the file and reads the name, a second one writes it there.
    std::string storedName;
    strong::Error error = strongRestore(input, {}, &storedName);
    if (error != strong::Error::None) {
        fallBackToLegacy(error, input, legacy, skipOrCheck);
        return legacy;
    }
    // The stored name is made safe against the input path in UTF-8 and converted back to the path
    // encoding, in the input's folder.
    const std::string target = std::string(folderOf(path)) +
                               fromUtf8(safeRestoredName(storedName, toUtf8(path)));
    checkOrSkip(input, target);
    input.rewind();
    std::string writtenName;
    error = strongRestore(input, target, &writtenName);
    if (error != strong::Error::None)
        throw strongFailure(error, input);
    // A different name on the second pass means the file changed between the passes.
    if (writtenName != storedName)
        throw input.changedError();
    return target;
}

Tally FileRun::protectEach(const std::vector<std::string> &paths, BatchListener &listener) {
    return each(paths, true, listener);
}

Tally FileRun::restoreEach(const std::vector<std::string> &paths, BatchListener &listener) {
    return each(paths, false, listener);
}

Tally FileRun::each(const std::vector<std::string> &paths, bool protecting,
                    BatchListener &listener) {
    // Each path's Skipped or JobError is caught, so one failure does not stop the batch. Other
    // exceptions do. worst keeps the highest exit status seen.
    Tally tally;
    for (const std::string &path : paths) {
        try {
            const std::string written = protecting ? protectOne(path) : restoreOne(path);
            // Originals are removed only when protecting, and only after the protected file was
            // written.
            if (protecting && settings_.removeOriginals) {
                removeOriginal(path, written);
                ++tally.removed;
            }
            listener.written(path, written);
            ++tally.done;
        } catch (const Skipped &skip) {
            progress_.clear();
            listener.skipped(path, skip.message);
            ++tally.skipped;
        } catch (const JobError &error) {
            progress_.clear();
            listener.failed(path, error);
            ++tally.failed;
            tally.worst = std::max<int>(tally.worst, error.status);
        }
    }
    return tally;
}

std::string FileRun::toUtf8(std::string_view name) const {
    return convertName(name, pathEncoding(), true);
}

std::string FileRun::fromUtf8(std::string_view name) const {
    return convertName(name, pathEncoding(), false);
}

// The settings' encoding wins; without one, textEncoding() decides.
const char *FileRun::pathEncoding() const {
    return settings_.pathEncoding ? settings_.pathEncoding : textEncoding();
}

} // namespace rozorav::jobs
