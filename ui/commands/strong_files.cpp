#include "strong_files.h"

#include "file_output.h"
#include "gbk.h"
#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "strong/peek.h"

#include <cstring>

namespace rozorav {
namespace {

namespace strong = protect::strong;

strong::KdfParams &sealingParams() {
    static strong::KdfParams params = strong::fixedKdfParams;
    return params;
}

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
        failure_ = file_.write(bytes);
        return failure_.ok();
    }
    files::Outcome failure_;

  private:
    files::AtomicFile &file_;
};

// Runs `produce` into a new file at `target` off the window's thread and
// commits it when `produce` succeeded.
template <typename Produce>
bool produceFile(const std::string &target, const char *failureMessage, Produce produce) {
    files::AtomicFile out;
    const files::Outcome opened = out.open(fileSystemPath(target), true, std::nullopt);
    if (!opened.ok()) {
        reportFileFailure(messages::cannotSave, target.c_str(), reasonOf(opened));
        return false;
    }
    FileSink sink(out);
    strong::Error error = strong::Error::None;
    kernel::runJob([&](const kernel::ProgressReport &report) {
        error = produce(sink, [&report](uint64_t done, std::optional<uint64_t> total) {
            report(done, total.value_or(0));
        });
    });
    if (error == strong::Error::WriteFailed) {
        reportFileFailure(messages::cannotSave, target.c_str(), reasonOf(sink.failure_));
        return false;
    }
    if (error == strong::Error::OutOfMemory) {
        kernel::messageBox(messages::outOfMemory);
        return false;
    }
    if (error != strong::Error::None) {
        if (failureMessage) {
            Text text = kernel::joinTexts({failureMessage, strong::message(error)});
            kernel::messageBox(text.c_str());
        } else {
            kernel::messageBox(openFailureMessage(error));
        }
        return false;
    }
    const files::Outcome committed = out.commit();
    if (!committed.ok()) {
        reportFileFailure(messages::cannotSave, target.c_str(), reasonOf(committed));
        return false;
    }
    return true;
}

} // namespace

strong::KdfParams sealingKdf() {
    return sealingParams();
}

void setSealingKdfForTests(strong::KdfParams params) {
    sealingParams() = params;
}

std::string fileSystemPath(const std::string &gb18030) {
    return gbk::convert(gb18030, "GB18030", "UTF-8").value_or(std::string());
}

std::string fromFileSystem(const std::string &utf8) {
    return gbk::convert(utf8, "UTF-8", "GB18030").value_or(std::string());
}

bool sealToFile(std::span<const uint8_t> picture, const std::string &pictureName,
                std::string_view passwordUtf8, const std::string &target) {
    const std::string path = fileSystemPath(pictureName);
    const std::string storedName = path.substr(path.find_last_of('/') + 1);
    strong::Keyring keyring(passwordUtf8);
    strong::MemorySource source(picture);
    return produceFile(target, messages::cannotProtect,
                       [&](strong::ByteSink &sink, strong::Progress progress) {
                           strong::SealOptions options;
                           options.kdf = sealingKdf();
                           options.progress = std::move(progress);
                           return strong::seal(keyring, storedName, source, sink, options);
                       });
}

strong::Opened peekName(strong::Keyring &keyring, std::span<const uint8_t> file) {
    strong::Opened peeked;
    kernel::runJob(
        [&](const kernel::ProgressReport &) { peeked = strong::peekStoredName(keyring, file); });
    return peeked;
}

bool openToFile(strong::Keyring &keyring, std::span<const uint8_t> file,
                const std::string &target) {
    strong::MemorySource source(file);
    return produceFile(target, nullptr, [&](strong::ByteSink &sink, strong::Progress progress) {
        strong::OpenOptions options;
        options.progress = std::move(progress);
        return strong::open(keyring, source, sink, options).error;
    });
}

const char *openFailureMessage(strong::Error error) {
    switch (error) {
    case strong::Error::WrongPassword:
        return messages::wrongPassword;
    case strong::Error::EmptyPassword:
        return messages::passwordNeeded;
    case strong::Error::OutOfMemory:
        return messages::outOfMemory;
    default:
        return messages::damagedFile;
    }
}

} // namespace rozorav
