/*
 * Runs protection and restoration of files for the command line. FileRun gets its settings, a
 * keyring, an optional GBK password and a progress line, and each file goes through one of two
 * paths. The legacy path scans the input with a 1 MiB buffer and lets AtomicOutput copy the
 * planned pieces. The strong path streams through strong::seal or strong::open, with InputSource
 * feeding the library and OutputSink writing on a second thread. Library errors become CliError
 * with exit statuses, and the output is committed only after the input is checked unchanged;
 * each() runs a batch, counting skips and failures per file.
 */
#include "file_run.h"

#include "file_output.h"
#include "gbk.h"
#include "platform.h"
#include "protected_format.h"
#include "strong/stored_name.h"
#include "strong/strong_format.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace rozorav::cli {

namespace strong = protect::strong;

namespace {

// 1 << 20 bytes, i.e. 1 MiB, the read size of both legacy scans.
constexpr size_t kScanBuffer = 1 << 20;

// A view over the string's own bytes, with no copy; it is valid only while 'text' lives, as
// plan.separator does across the write() that takes it.
std::span<const uint8_t> asBytes(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// The library must not unwind through its chunk loop: a failure is kept here
// and thrown once it has returned.
class InputSource : public strong::ByteSource {
  public:
    // Holds a reference, so the InputFile must outlive the source.
    explicit InputSource(InputFile &input) : input_(input) {}
    // Only CliError is caught; it is stored and nullopt tells the library the read failed, so no
    // exception crosses the library's loop.
    std::optional<size_t> read(std::span<uint8_t> into) override {
        try {
            return input_.read(into);
        } catch (const CliError &error) {
            error_ = error;
            return std::nullopt;
        }
    }
    // The size seen when the file was opened.
    std::optional<uint64_t> size() const override { return input_.size(); }
    // Called once the library has returned; throws the stored read failure, if there is one.
    void rethrow() const {
        if (error_)
            throw *error_;
    }

  private:
    InputFile &input_;
    std::optional<CliError> error_;
};

// Writes on a thread of its own, so that the disk takes one batch while the
// library reads and seals (or opens) the next. Two buffers of one batch each
// (4 MiB) bound the memory. Without an output it only lets the bytes pass.
class OutputSink : public strong::ByteSink {
  public:
    // The writer thread starts only with an output; with nullptr every write() returns true at
    // once and the bytes are dropped.
    explicit OutputSink(AtomicOutput *output) : output_(output) {
        if (output_ != nullptr)
            writer_ = std::thread([this] { writeQueued(); });
    }
    // Joining here means that even when an exception unwinds, queued writes finish before the
    // AtomicOutput they use is destroyed.
    ~OutputSink() override { finish(); }
    OutputSink(const OutputSink &) = delete;
    OutputSink &operator=(const OutputSink &) = delete;

    bool write(std::span<const uint8_t> bytes) override {
        if (output_ == nullptr)
            return true;
        std::unique_lock lock(mutex_);
        // Blocks while the buffer due next is still queued, so at most two batches are held; after
        // a writer failure it returns false so the library stops.
        changed_.wait(lock, [this] { return error_ || !full_[next_]; });
        if (error_)
            return false;
        std::vector<uint8_t> &buffer = buffers_[next_];
        // The bytes are copied, so the caller may reuse its span as soon as write() returns.
        buffer.assign(bytes.begin(), bytes.end());
        full_[next_] = true;
        // Toggles 0, 1, 0, …, the same order in which writeQueued() takes the buffers.
        next_ ^= 1;
        changed_.notify_all();
        return true;
    }

    // Waits until everything queued is written; then throws the first failure.
    void rethrow() {
        // finish() does nothing once the thread is joined, so calling it here and again in the
        // destructor is harmless; after the join error_ is read without the lock.
        finish();
        if (error_)
            throw *error_;
    }

  private:
    // done_ is set under the lock so the writer's wait cannot miss it; the writer still writes
    // every full buffer before it stops.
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

    void writeQueued() {
        // 'at' follows the same order as next_, so when the buffer at 'at' is empty nothing later
        // has been queued either, and returning on done loses nothing.
        for (size_t at = 0;; at ^= 1) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return full_[at] || done_; });
            if (!full_[at])
                return; // done, and nothing left
            // The lock is released during the disk write so write() can fill the other buffer;
            // this buffer is left alone while full_[at] is true.
            lock.unlock();
            std::optional<CliError> failed;
            try {
                output_->write(buffers_[at]);
            } catch (const CliError &error) {
                failed = error;
            }
            lock.lock();
            full_[at] = false;
            // Only the first failure is kept; the writer then stops and a waiting write() wakes
            // and returns false.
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
    bool full_[2] = {false, false};
    size_t next_ = 0; // the buffer that write() fills next
    bool done_ = false;
    std::optional<CliError> error_;
};

// File names are bytes in the locale's encoding; the stored name is UTF-8.
// Where a name does not convert, its bytes are kept: UTF-8 is the best guess.
std::string convertName(std::string_view name, bool toUtf8) {
    // Only a codeset that compares equal to "UTF-8" lets the name pass unchanged; any other
    // spelling goes through gbk::convert.
    const char *codeset = textEncoding();
    if (std::strcmp(codeset, "UTF-8") == 0)
        return std::string(name);
    const auto converted =
        toUtf8 ? gbk::convert(name, codeset, "UTF-8") : gbk::convert(name, "UTF-8", codeset);
    return converted ? *converted : std::string(name);
}

// The last of any separator: "a/b/c.png" gives "c.png", a name without one is returned whole.
std::string baseName(const std::string &path) {
    const size_t slash = path.find_last_of(pathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of 'path' with its separator, or "" for a bare name.
std::string folderOf(const std::string &path) {
    // For example "a/b/c.png" gives "a/b/" and "c.png" gives "".
    const size_t slash = path.find_last_of(pathSeparators);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "pic.png.rzv" gives "pic.png"; "pic.png" gives "pic.png.restored", and so does a base of exactly
// ".rzv", which gives ".rzv.restored", since the base must be longer than the suffix.
std::string legacyTarget(const std::string &path) {
    const std::string base = baseName(path);
    if (base.size() > 4 && base.ends_with(".rzv"))
        return path.substr(0, path.size() - 4);
    return path + ".restored";
}

// Not a CliError, so each() counts a skip apart from failures and it never raises the exit status.
struct Skipped {
    std::string message;
};

} // namespace

// Keeps references to the keyring and the progress line, which must outlive the FileRun.
FileRun::FileRun(RunSettings settings, strong::Keyring &keyring,
                 std::optional<std::string> passwordGbk, TerminalProgress &progress)
    : settings_(settings), keyring_(keyring), passwordGbk_(std::move(passwordGbk)),
      progress_(progress) {}

// Named errors map to their own messages; any other error is damage (exitDamaged) when
// strong::isDamage says so, otherwise a read failure carrying the library's message.
CliError FileRun::strongFailure(strong::Error error, const InputFile &input) const {
    const Language language = settings_.language;
    const std::string &path = input.path();
    switch (error) {
    case strong::Error::WrongPassword:
        return {exitPasswordDoesNotFit, message(language, Text::wrongPassword, {path})};
    case strong::Error::EmptyPassword:
        return {exitUsage, message(language, Text::emptyPassword)};
    case strong::Error::NotThisFormat:
        return {exitDamaged, message(language, Text::notProtected, {path})};
    case strong::Error::UnsupportedVersion:
        return {exitDamaged, message(language, Text::unsupportedVersion, {path})};
    case strong::Error::KdfParamsOutOfRange:
        return {exitDamaged, message(language, Text::kdfOverCap, {path})};
    case strong::Error::KdfParamsBelowMinimum:
        return {exitDamaged, message(language, Text::kdfBelowMinimum, {path})};
    case strong::Error::OutOfMemory:
        return {exitFile, message(language, Text::outOfMemory, {path})};
    case strong::Error::CryptoUnavailable:
        return {exitFile, message(language, Text::cryptoUnavailable)};
    default:
        if (strong::isDamage(error))
            return {exitDamaged, message(language, Text::damaged, {path})};
        return {exitFile,
                message(language, Text::cannotRead, {path, std::string(strong::message(error))})};
    }
}

// The destructor clears the progress line on every way out, throws included.
void FileRun::protectTo(InputFile &input, const std::string &outputPath) {
    struct ClearLine {
        TerminalProgress &progress;
        ~ClearLine() { progress.clear(); }
    } clearLine{progress_};
    if (settings_.legacy) {
        // The legacy path dereferences the GBK password without a check: it must be set when
        // settings_.legacy is.
        const std::string &password = *passwordGbk_;
        // Refuses, before anything is written, a password with which the file
        // could never be restored. It stops at the first stray separator.
        protect::RestorableCheck check(input.size(), password);
        std::vector<uint8_t> buffer(kScanBuffer);
        uint64_t seen = 0;
        // 'want' never passes the size taken at open, so a grown file is not read further; a 0
        // before that size means the file shrank, and changedError is thrown.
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
            throw CliError{exitPasswordDoesNotFit,
                           message(settings_.language, Text::neverRestorable, {input.path()})};
        // The output is written tail, separator, head, in that order.
        const protect::ProtectPlan plan = protect::planProtect(input.size(), password);
        AtomicOutput output(settings_.language, outputPath, settings_.force, input.permissions());
        output.copyFrom(input, plan.tail.offset, plan.tail.length);
        output.write(asBytes(plan.separator));
        output.copyFrom(input, plan.head.offset, plan.head.length);
        // Checked before commit(), so an input changed during the copies never replaces the
        // target.
        input.checkUnchanged();
        output.commit();
        return;
    }
    AtomicOutput output(settings_.language, outputPath, settings_.force, input.permissions());
    InputSource source(input);
    // Declared after 'output', so the sink, and with it the writer thread, is destroyed first.
    OutputSink sink(&output);
    progress_.startFile(input.path());
    const strong::Error error =
        strong::seal(keyring_, convertName(baseName(input.path()), true), source, sink,
                     {.kdf = settings_.kdf, .progress = progress_.callback()});
    // Read and write failures are thrown before the library's own error, which would only report
    // their effect; the unchanged check comes next, so a changed file is reported as such.
    source.rethrow();
    sink.rethrow();
    input.checkUnchanged();
    if (error != strong::Error::None)
        throw strongFailure(error, input);
    output.commit();
}

// Loops because read() may return fewer bytes than asked; a file shorter than the magic hands
// looksStrong only what it has, and rewind() puts the next reader back at the start.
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

// With an empty target there is no output and the sink drops the bytes, so the pass only
// authenticates and returns the stored name.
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
    // Cleared before any of the throws below, so no message lands on a half-drawn line.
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

template <typename BeforeWriting>
FileRun::LegacyOutcome FileRun::legacyRestore(InputFile &input, const std::string &target,
                                              BeforeWriting beforeWriting) {
    // One pass finds the separator; the kernel then copies the two pieces.
    const std::string_view marker = protect::marker;
    // The scanner decides whether the password restores the file; 'carry' separately records
    // whether the marker occurs at all.
    protect::RestoreScanner scanner(*passwordGbk_);
    std::vector<uint8_t> buffer(kScanBuffer);
    std::string carry; // the last bytes read, for a marker across two reads
    bool markerSeen = false;
    while (!scanner.decided()) {
        const size_t n = input.read(buffer);
        if (n == 0)
            break;
        const std::span<const uint8_t> got = std::span(buffer).first(n);
        scanner.feed(got);
        if (!markerSeen) {
            carry.append(reinterpret_cast<const char *>(got.data()), got.size());
            markerSeen = carry.find(marker) != std::string::npos;
            // Keeps the last min(size, m − 1) bytes for a marker of m bytes, enough to find a
            // marker split across two reads without holding the whole file.
            carry.erase(0, carry.size() - std::min(carry.size(), marker.size() - 1));
        }
    }
    const auto plan = scanner.finish();
    // A marker seen, or a scan the scanner decided, means the password does not fit; no marker at
    // all means the file was never protected this way.
    if (!plan)
        return markerSeen || scanner.decided() ? LegacyOutcome::doesNotFit
                                               : LegacyOutcome::noMarker;
    // Runs only once a plan exists, so the target is checked or skipped only for a file that would
    // be restored.
    beforeWriting();
    AtomicOutput output(settings_.language, target, settings_.force, input.permissions());
    // The pieces are copied second first, then first.
    output.copyFrom(input, plan->second.offset, plan->second.length);
    output.copyFrom(input, plan->first.offset, plan->first.length);
    input.checkUnchanged();
    output.commit();
    return LegacyOutcome::restored;
}

// A file that starts with the magic is tried as strong first; if that fails and there is a GBK
// password, the legacy rule is tried, and if both fail the strong error is the one reported.
void FileRun::restoreTo(InputFile &input, const std::string &outputPath) {
    const Language language = settings_.language;
    if (startsStrong(input)) {
        std::string storedName;
        const strong::Error error = strongRestore(input, outputPath, &storedName);
        if (error == strong::Error::None)
            return;
        // A legacy file may begin with the magic by chance.
        if (passwordGbk_) {
            input.rewind();
            if (legacyRestore(input, outputPath, [] {}) == LegacyOutcome::restored)
                return;
        }
        throw strongFailure(error, input);
    }
    // Without a GBK form of the password the legacy rule cannot be tried at all.
    if (!passwordGbk_)
        throw CliError{exitUsage, message(language, Text::passwordNotGbk)};
    const LegacyOutcome outcome = legacyRestore(input, outputPath, [] {});
    if (outcome != LegacyOutcome::restored)
        throw legacyFailure(outcome, input);
}

CliError FileRun::legacyFailure(LegacyOutcome outcome, const InputFile &input) const {
    // A file without even the marker was never protected by either rule.
    if (outcome == LegacyOutcome::noMarker)
        return {exitDamaged, message(settings_.language, Text::notProtected, {input.path()})};
    return {exitPasswordDoesNotFit,
            message(settings_.language, Text::passwordDoesNotFit, {input.path()})};
}

// Without force, an existing regular file or symlink only skips this file; every other case, force
// included, goes on to checkOutput, which throws CliError.
void FileRun::checkOrSkip(const InputFile &input, const std::string &target) const {
    const files::TargetKind kind = files::targetKind(target);
    if (!settings_.force &&
        (kind == files::TargetKind::regular || kind == files::TargetKind::symlink))
        throw Skipped{message(settings_.language, Text::skipped, {target})};
    checkOutput(settings_.language, input, target, settings_.force);
}

void FileRun::protectOne(const std::string &path) {
    InputFile input(settings_.language, path);
    // Protecting always writes the input's name with ".rzv" added.
    const std::string target = path + ".rzv";
    checkOrSkip(input, target);
    protectTo(input, target);
}

std::string FileRun::restoreOne(const std::string &path) {
    InputFile input(settings_.language, path);
    const std::string legacy = legacyTarget(path);
    auto skipOrCheck = [&] { checkOrSkip(input, legacy); };
    // Files without the magic go straight to the legacy rule and its target.
    if (!startsStrong(input)) {
        if (!passwordGbk_)
            throw CliError{exitUsage, message(settings_.language, Text::passwordNotGbk)};
        const LegacyOutcome outcome = legacyRestore(input, legacy, skipOrCheck);
        if (outcome != LegacyOutcome::restored)
            throw legacyFailure(outcome, input);
        return legacy;
    }
    // The name is known only once the whole file authenticated: a first pass
    // checks the file and reads the name, a second one writes it there.
    std::string storedName;
    // First pass: no output, only authentication and the stored name.
    strong::Error error = strongRestore(input, {}, &storedName);
    if (error != strong::Error::None) {
        if (passwordGbk_) {
            input.rewind();
            if (legacyRestore(input, legacy, skipOrCheck) == LegacyOutcome::restored)
                return legacy;
        }
        throw strongFailure(error, input);
    }
    // The chosen name comes back into the locale's encoding and goes into the input's own folder.
    const std::string target =
        folderOf(path) +
        convertName(strong::usableStoredName(storedName, convertName(path, true)), false);
    checkOrSkip(input, target);
    // Second pass from the start, now with the checked target.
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

int FileRun::protectEach(const std::vector<std::string> &paths) {
    return each(paths, true);
}

int FileRun::restoreEach(const std::vector<std::string> &paths) {
    return each(paths, false);
}

// Returns the highest status among failures, or exitDone when every file was done or skipped;
// exceptions other than Skipped and CliError end the whole batch.
int FileRun::each(const std::vector<std::string> &paths, bool protecting) {
    const Language language = settings_.language;
    unsigned done = 0;
    unsigned skipped = 0;
    unsigned failed = 0;
    int worst = exitDone;
    for (const std::string &path : paths) {
        try {
            if (protecting) {
                protectOne(path);
            } else {
                const std::string target = restoreOne(path);
                writeText(stdout, message(language, Text::restoredTo, {path, target}) + "\n");
            }
            ++done;
        } catch (const Skipped &skip) {
            progress_.clear();
            writeText(stderr, "rozorav-cli: " + skip.message + "\n");
            ++skipped;
        } catch (const CliError &error) {
            progress_.clear();
            writeText(stderr, "rozorav-cli: " + error.message + "\n");
            ++failed;
            worst = std::max<int>(worst, error.status);
        }
    }
    // The summary line is printed only for more than one path.
    if (paths.size() > 1)
        writeText(stdout,
                  message(language, protecting ? Text::protectedSummary : Text::restoredSummary,
                          {std::to_string(done), std::to_string(skipped), std::to_string(failed)}) +
                      "\n");
    return worst;
}

} // namespace rozorav::cli
