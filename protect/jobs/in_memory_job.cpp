// The jobs that restore into memory only: looking at a protected picture
// without writing it out, and removing a picture's original once its
// protected file has been read back from the disk and found to give the
// picture again, byte for byte.
#include "file_job.h"

#include "secret_text.h"

#include "protected_format.h"
#include "strong/strong_format.h"

#include <algorithm>
#include <vector>

namespace rozorav::jobs {

namespace strong = protect::strong;

namespace {

constexpr size_t kPiece = 1 << 20;

// Compares what it is given with the picture's next bytes; refuses (and so
// stops the opening) at the first difference.
class ComparingSink : public strong::ByteSink {
  public:
    explicit ComparingSink(InputFile &picture) : picture_(picture) {}
    bool write(std::span<const uint8_t> bytes) override {
        while (!bytes.empty() && same_) {
            const size_t want = std::min(bytes.size(), buffer_.size());
            const size_t got = readFully(std::span(buffer_).first(want));
            same_ = got == want && std::equal(bytes.begin(), bytes.begin() + long(want),
                                              buffer_.begin());
            bytes = bytes.subspan(want);
        }
        return same_;
    }
    // True when every byte matched and the picture has nothing more.
    bool matchedWhole() {
        uint8_t extra;
        return same_ && picture_.read(std::span(&extra, 1)) == 0;
    }
    size_t readFully(std::span<uint8_t> into) {
        size_t got = 0;
        for (size_t n; got < into.size() && (n = picture_.read(into.subspan(got))) > 0;)
            got += n;
        return got;
    }

  private:
    InputFile &picture_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kPiece);
    bool same_ = true;
};

class FileSource : public strong::ByteSource {
  public:
    explicit FileSource(InputFile &file) : file_(file) {}
    std::optional<size_t> read(std::span<uint8_t> into) override { return file_.read(into); }
    std::optional<uint64_t> size() const override { return file_.size(); }

  private:
    InputFile &file_;
};

// Gathers what it is given in guarded memory.
class SecretSink : public strong::ByteSink {
  public:
    explicit SecretSink(SecretText &into) : into_(into) {}
    bool write(std::span<const uint8_t> bytes) override {
        try {
            into_.append({reinterpret_cast<const char *>(bytes.data()), bytes.size()});
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

  private:
    SecretText &into_;
};

// Feeds `range` of `file` to `sink`.
template <typename Sink>
bool feedRange(InputFile &file, protect::ByteRange range, Sink &sink) {
    file.rewind();
    std::vector<uint8_t> buffer(kPiece);
    for (uint64_t skipped = 0; skipped < range.offset;) {
        const size_t n = file.read(std::span(buffer).first(
            size_t(std::min<uint64_t>(buffer.size(), range.offset - skipped))));
        if (n == 0)
            return false;
        skipped += n;
    }
    for (uint64_t fed = 0; fed < range.length;) {
        const size_t n = file.read(
            std::span(buffer).first(size_t(std::min<uint64_t>(buffer.size(), range.length - fed))));
        if (n == 0 || !sink.write(std::span(buffer).first(n)))
            return false;
        fed += n;
    }
    return true;
}

} // namespace

bool FileRun::givesBack(InputFile &protectedFile, InputFile &picture) {
    ComparingSink sink(picture);
    if (startsStrong(protectedFile)) {
        FileSource source(protectedFile);
        const strong::Opened opened = strong::open(keyring_, source, sink);
        protectedFile.rewind();
        if (opened.error == strong::Error::None)
            return sink.matchedWhole();
        // A legacy file may start like a strong one: its own rule decides.
        if (!passwordGbk_)
            return false;
        picture.rewind();
        return givesBackByLegacyRule(protectedFile, picture);
    }
    return passwordGbk_ && givesBackByLegacyRule(protectedFile, picture);
}

bool FileRun::givesBackByLegacyRule(InputFile &protectedFile, InputFile &picture) {
    protect::RestoreScanner scanner(*passwordGbk_);
    std::vector<uint8_t> buffer(kPiece);
    protectedFile.rewind();
    while (!scanner.decided()) {
        const size_t n = protectedFile.read(buffer);
        if (n == 0)
            break;
        scanner.feed(std::span(buffer).first(n));
    }
    const std::optional<protect::RestorePlan> plan = scanner.finish();
    if (!plan)
        return false;
    ComparingSink sink(picture);
    return feedRange(protectedFile, plan->second, sink) &&
           feedRange(protectedFile, plan->first, sink) && sink.matchedWhole();
}

SecretText FileRun::restoreToMemory(InputFile &input) {
    const Language language = settings_.language;
    SecretText picture;
    try {
        // A picture is never longer than the file that holds it.
        picture.reserve(size_t(input.size()) + 1);
    } catch (const std::bad_alloc &) {
        throw JobError{exitFile, message(language, Text::outOfMemory, {input.path()}),
                       Failure::outOfMemory};
    }
    std::optional<JobError> strongFailed;
    if (startsStrong(input)) {
        SecretSink sink(picture);
        FileSource source(input);
        const strong::Opened opened = strong::open(keyring_, source, sink);
        input.rewind();
        if (opened.error == strong::Error::None)
            return picture;
        picture.clear();
        strongFailed = strongFailure(opened.error, input);
        if (!passwordGbk_)
            throw *strongFailed;
    } else if (!passwordGbk_) {
        throw JobError{exitUsage, message(language, Text::passwordNotGbk)};
    }
    // The legacy rule: find the separator, then take the two pieces.
    protect::RestoreScanner scanner(*passwordGbk_);
    std::vector<uint8_t> buffer(kPiece);
    bool marker = false;
    while (!scanner.decided()) {
        const size_t n = input.read(buffer);
        if (n == 0)
            break;
        scanner.feed(std::span(buffer).first(n));
        marker = marker || std::string_view(reinterpret_cast<const char *>(buffer.data()), n)
                                   .find(protect::marker) != std::string_view::npos;
    }
    const std::optional<protect::RestorePlan> plan = scanner.finish();
    if (!plan) {
        if (strongFailed)
            throw *strongFailed;
        throw legacyFailure(marker || scanner.decided() ? LegacyOutcome::doesNotFit
                                                        : LegacyOutcome::noMarker,
                            input);
    }
    SecretSink sink(picture);
    if (!feedRange(input, plan->second, sink) || !feedRange(input, plan->first, sink))
        throw input.changedError();
    input.checkUnchanged();
    return picture;
}

void FileRun::removeOriginal(const std::string &picturePath, const std::string &protectedPath) {
    const Language language = settings_.language;
    InputFile picture(language, picturePath);
    {
        InputFile protectedFile(language, protectedPath);
        if (!givesBack(protectedFile, picture))
            throw JobError{exitFile,
                           message(language, Text::notVerified, {protectedPath, picturePath}),
                           Failure::notVerified};
        protectedFile.checkUnchanged();
    }
    // What was compared is what goes: a picture changed meanwhile stays.
    picture.checkUnchanged();
    removeFile(language, picturePath);
}

} // namespace rozorav::jobs
