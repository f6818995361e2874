/*
 * Connects the job engine to the window. runInJob runs work through kernel::runJob, pointing
 * StripProgress at the kernel's progress report, and turns a thrown JobError or bad_alloc into a
 * returned failure. windowMessage maps engine failure kinds to the window's texts.
 * windowRunSettings, whyUnreadable and refusedTarget each set the engine's text encoding to UTF-8
 * before using it.
 */
#include "window_jobs.h"

#include "gbk.h"
#include "job_files.h"
#include "job_messages.h"
#include "kernel_calls.h"
#include "texts.h"
#include "path_step.h"
#include "platform.h"

#include "file_output.h"

#include <new>
#include <cerrno>
#include <unistd.h>

namespace rozorav {
namespace {

namespace strong = protect::strong;

// Keeps its own function-local copy of the sealing costs, starting at fixedKdfParams.
// setSealingKdfForTests writes through the returned reference.
strong::KdfParams &sealingParams() {
    static strong::KdfParams params = strong::fixedKdfParams;
    return params;
}

// The engine's texts come out as UTF-8, the window shows GBK; a character
// GBK lacks (in a file name) shows as GB18030 holds it.
std::string forWindow(const std::string &utf8) {
    // Unlike fromFileSystem, a text that fails to convert is shown as the UTF-8 it came in, not as
    // empty.
    return gbk::convert(utf8, "UTF-8", "GB18030").value_or(utf8);
}

} // namespace

std::string windowMessage(const jobs::JobError &failure) {
    switch (failure.failure) {
    case jobs::Failure::wrongPassword:
        return say(texts::wrongPassword);
    // Both kinds show the same legacy wrong-password text.
    case jobs::Failure::doesNotFit:
    case jobs::Failure::notProtected:
        return say(texts::legacyWrongPassword);
    case jobs::Failure::damaged:
        return say(texts::damagedFile);
    case jobs::Failure::outOfMemory:
        return say(texts::outOfMemory);
    case jobs::Failure::emptyPassword:
        return say(texts::passwordNeeded);
    case jobs::Failure::sameFile:
        return say(texts::sameFileAsInput);
    default:
        // Any kind without its own text shows the engine's message, converted.
        return forWindow(failure.message);
    }
}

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

jobs::RunSettings windowRunSettings(bool legacy, bool replace) {
    // The engine's messages and paths are UTF-8 here, whatever the locale.
    jobs::useTextEncoding("UTF-8");
    jobs::RunSettings settings;
    settings.language = windowLanguageInUse();
    settings.force = replace;
    settings.legacy = legacy;
    settings.kdf = sealingKdf();
    settings.pathEncoding = "UTF-8";
    return settings;
}

strong::Progress StripProgress::callback() {
    // Captures this; outside runInJob report_ is null and progress is dropped.
    return [this](uint64_t done, std::optional<uint64_t> total) {
        if (report_)
            (*report_)(done, total.value_or(0));
    };
}

std::optional<jobs::JobError> runInJob(StripProgress &progress, const std::function<void()> &work) {
    std::optional<jobs::JobError> failure;
    kernel::runJob([&](const kernel::ProgressReport &report) {
        // Points at the kernel's report for the work's duration and is reset afterwards, so the
        // strip is fed only from inside this job.
        progress.report_ = &report;
        try {
            work();
        } catch (const jobs::JobError &error) {
            failure = error;
        } catch (const std::bad_alloc &) {
            // Running out of memory becomes an outOfMemory failure with an empty message.
            failure = jobs::JobError{jobs::exitFile, "", jobs::Failure::outOfMemory};
        }
        progress.report_ = nullptr;
    });
    return failure;
}

void tell(const jobs::JobError &failure) {
    kernel::messageBox(windowMessage(failure).c_str());
}

std::string strongPassword(std::string_view passwordGbk) {
    // GBK always converts: the typed characters' UTF-8 bytes.
    return gbk::toUtf8(passwordGbk).value_or(std::string());
}

std::optional<std::string> whyUnreadable(const std::string &pathGb18030) {
    jobs::useTextEncoding("UTF-8");
    const std::string path = fileSystemPath(pathGb18030);
    // The kind is checked before opening, so a device or FIFO is refused without being opened.
    switch (files::targetKind(path)) {
    case files::TargetKind::folder:
        return forWindow(jobs::message(windowLanguageInUse(), jobs::Text::causeIsFolder));
    case files::TargetKind::special:
        // A device or a FIFO could hold the window or never end.
        return std::string(say(texts::notRegularFile));
    default:
        break;
    }
    const int fd = jobs::openForReading(path);
    // errno is read straight after the failed open, before any other call can change it.
    if (fd < 0)
        return forWindow(jobs::cause(windowLanguageInUse(), errno));
    // Only opening was checked; the descriptor is closed at once.
    close(fd);
    return std::nullopt;
}

std::optional<jobs::JobError> refusedTarget(const std::string &inputGb18030,
                                            const std::string &targetGb18030) {
    jobs::useTextEncoding("UTF-8");
    // Either opening the input or checkOutput throws when the save is refused, and the thrown
    // error is returned as is.
    try {
        jobs::InputFile input(windowLanguageInUse(), fileSystemPath(inputGb18030));
        jobs::checkOutput(windowLanguageInUse(), input, fileSystemPath(targetGb18030), true);
    } catch (const jobs::JobError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace rozorav
