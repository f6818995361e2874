/*
 * Writes strong-format files for the window. sealInto and openInto each hand a producer to
 * produceFile. produceFile opens an atomic output, runs the producer in a kernel job with its
 * progress forwarded, and commits only if the producer reported no error. Failures come back as a
 * FileProblem, and sealToFile and openToFile pass that to toldIfFailed, which shows it. The
 * sealing costs live in one function-local static that tests may overwrite.
 */
#include "strong_files.h"

#include "file_output.h"
#include "gbk.h"
#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "strong/peek.h"

#include <cstring>
#include <optional>

namespace rozorav {
namespace {

namespace strong = protect::strong;

// A function-local static, set from fixedKdfParams on first use. Handing out a reference is what
// lets setSealingKdfForTests overwrite it for later seals.
strong::KdfParams &sealingParams() {
    static strong::KdfParams params = strong::fixedKdfParams;
    return params;
}

// Picks a fixed text for a folder or a non-regular file, else strerror of the saved errno, else
// nothing. It converts the result to GBK, giving empty when that fails.
std::string reasonOf(const files::Outcome &o) {
    const char *why = o.failure == files::Failure::folder ? "这是一个文件夹"
                      : o.failure == files::Failure::notRegular ? "这不是一个普通文件，不能替换它"
                      : o.errorNumber                           ? std::strerror(o.errorNumber)
                                                                : "";
    return gbk::fromUtf8(why).value_or("");
}

// Writes into the atomic output and keeps the first failure for the report.
class FileSink : public strong::ByteSink {
  public:
    explicit FileSink(files::AtomicFile &file) : file_(file) {}
    bool write(std::span<const uint8_t> bytes) override {
        // Each write replaces the saved outcome, so after a WriteFailed the sink still holds the
        // last write's reason for produceFile.
        failure_ = file_.write(bytes);
        return failure_.ok();
    }
    files::Outcome failure_;

  private:
    files::AtomicFile &file_;
};

// Runs `produce` into a new file at `target` off the window's thread and
// commits it when `produce` succeeded; what went wrong otherwise.
template <typename Produce>
std::optional<FileProblem> produceFile(const std::string &target, const char *failureMessage,
                                       bool replaceExisting, Produce produce) {
    files::AtomicFile out;
    const files::Outcome opened = out.open(fileSystemPath(target), replaceExisting, std::nullopt);
    // A target that exists and is not to be replaced comes back as exists with no text, leaving
    // the reply to the caller.
    if (opened.failure == files::Failure::exists)
        return FileProblem{FileProblem::Kind::exists, "", ""};
    if (!opened.ok())
        return FileProblem{FileProblem::Kind::onFile, messages::cannotSave, reasonOf(opened)};
    FileSink sink(out);
    strong::Error error = strong::Error::None;
    kernel::runJob([&](const kernel::ProgressReport &report) {
        // The producer's progress goes to the kernel's report; an unknown total is reported as 0.
        error = produce(sink, [&report](uint64_t done, std::optional<uint64_t> total) {
            report(done, total.value_or(0));
        });
    });
    // A failed write's reason comes from the sink, not from the error.
    if (error == strong::Error::WriteFailed)
        return FileProblem{FileProblem::Kind::onFile, messages::cannotSave,
                           reasonOf(sink.failure_)};
    if (error == strong::Error::OutOfMemory)
        return FileProblem{FileProblem::Kind::plain, messages::outOfMemory, ""};
    // Sealing passes its own message and adds the engine's text. Opening passes nullptr, and
    // openFailureMessage then picks the message from the error alone.
    if (error != strong::Error::None)
        return failureMessage
                   ? FileProblem{FileProblem::Kind::plain, failureMessage,
                                 std::string(strong::message(error))}
                   : FileProblem{FileProblem::Kind::plain, openFailureMessage(error), ""};
    // Commit runs only once production succeeded, so the target appears only when complete. Commit
    // may itself find the target taken.
    const files::Outcome committed = out.commit();
    if (committed.failure == files::Failure::exists)
        return FileProblem{FileProblem::Kind::exists, "", ""};
    if (!committed.ok())
        return FileProblem{FileProblem::Kind::onFile, messages::cannotSave, reasonOf(committed)};
    return std::nullopt;
}

// True when nothing went wrong; otherwise tells the user and gives false.
bool toldIfFailed(const std::optional<FileProblem> &problem, const std::string &target) {
    if (!problem)
        return true;
    // Only onFile problems name the target. Other kinds show message and reason joined in one box.
    if (problem->kind == FileProblem::Kind::onFile)
        reportFileFailure(problem->message.c_str(), target.c_str(), problem->reason);
    else {
        Text text = kernel::joinTexts({problem->message, problem->reason});
        kernel::messageBox(text.c_str());
    }
    return false;
}

} // namespace

strong::KdfParams sealingKdf() {
    return sealingParams();
}

void setSealingKdfForTests(strong::KdfParams params) {
    sealingParams() = params;
}

// A path that fails to convert becomes empty.
std::string fileSystemPath(const std::string &gb18030) {
    return gbk::convert(gb18030, "GB18030", "UTF-8").value_or(std::string());
}

std::string fromFileSystem(const std::string &utf8) {
    return gbk::convert(utf8, "UTF-8", "GB18030").value_or(std::string());
}

std::optional<FileProblem> sealInto(strong::Keyring &keyring, std::span<const uint8_t> picture,
                                    const std::string &pictureName, const std::string &target,
                                    bool replaceExisting) {
    const std::string path = fileSystemPath(pictureName);
    // Keeps only what follows the last slash, so "a/b/pic.png" stores "pic.png". With no slash,
    // npos plus one wraps to 0 and the whole name is kept.
    const std::string storedName = path.substr(path.find_last_of('/') + 1);
    strong::MemorySource source(picture);
    return produceFile(target, messages::cannotProtect, replaceExisting,
                       [&](strong::ByteSink &sink, strong::Progress progress) {
                           strong::SealOptions options;
                           // The cost is read at each call, so a test's change applies to the next
                           // seal.
                           options.kdf = sealingKdf();
                           options.progress = std::move(progress);
                           return strong::seal(keyring, storedName, source, sink, options);
                       });
}

bool sealToFile(std::span<const uint8_t> picture, const std::string &pictureName,
                std::string_view passwordUtf8, const std::string &target) {
    // A fresh keyring is made on each call, and an existing target is replaced.
    strong::Keyring keyring(passwordUtf8);
    return toldIfFailed(sealInto(keyring, picture, pictureName, target, true), target);
}

strong::Opened peekName(strong::Keyring &keyring, std::span<const uint8_t> file) {
    strong::Opened peeked;
    kernel::runJob(
        [&](const kernel::ProgressReport &) { peeked = strong::peekStoredName(keyring, file); });
    return peeked;
}

std::optional<FileProblem> openInto(strong::Keyring &keyring, std::span<const uint8_t> file,
                                    const std::string &target, bool replaceExisting) {
    strong::MemorySource source(file);
    return produceFile(target, nullptr, replaceExisting,
                       [&](strong::ByteSink &sink, strong::Progress progress) {
                           strong::OpenOptions options;
                           options.progress = std::move(progress);
                           // Only the result's error reaches produceFile; the output itself
                           // already went through the sink.
                           return strong::open(keyring, source, sink, options).error;
                       });
}

bool openToFile(strong::Keyring &keyring, std::span<const uint8_t> file,
                const std::string &target) {
    return toldIfFailed(openInto(keyring, file, target, true), target);
}

const char *openFailureMessage(strong::Error error) {
    switch (error) {
    case strong::Error::WrongPassword:
        return messages::wrongPassword;
    case strong::Error::EmptyPassword:
        return messages::passwordNeeded;
    case strong::Error::OutOfMemory:
        return messages::outOfMemory;
    // Any error not listed reads as a damaged file.
    default:
        return messages::damagedFile;
    }
}

} // namespace rozorav
