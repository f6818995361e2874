// The parts of the tool's file access that are the same on every system.
#include "job_files.h"

namespace rozorav::jobs {

// Builds the error without throwing it: callers throw it themselves, as copyFrom does when the
// input ends before the range it was asked for.
JobError InputFile::changedError() const {
    return JobError{exitFile, message(language_, Text::cannotRead,
                                      {path_, message(language_, Text::causeChanged)})};
}

void refuseTarget(Language language, const std::string &outputPath, bool force) {
    // Only three of checkTarget's failures refuse the target; any other value, the no-failure case
    // included, returns and lets writing go ahead.
    switch (files::checkTarget(outputPath, force).failure) {
    case files::Failure::folder:
        throw JobError{exitFile, message(language, Text::cannotWrite,
                                         {outputPath, message(language, Text::causeIsFolder)})};
    case files::Failure::notRegular:
        throw JobError{exitFile, message(language, Text::outputNotRegular, {outputPath})};
    // An existing output is the user's to replace with force, so it gets the usage status rather
    // than the file status, and carries Failure::exists for front ends.
    case files::Failure::exists:
        throw JobError{exitUsage, message(language, Text::outputExists, {outputPath}),
                       Failure::exists};
    default:
        return;
    }
}

// Turns each file-output failure into the JobError the tool reports; every case throws, so it
// never returns.
void AtomicOutput::fail(files::Outcome outcome) const {
    switch (outcome.failure) {
    case files::Failure::exists:
        throw JobError{exitUsage, message(language_, Text::outputExists, {target_}),
                       Failure::exists};
    case files::Failure::folder:
        throw JobError{exitFile, message(language_, Text::cannotWrite,
                                         {target_, message(language_, Text::causeIsFolder)})};
    case files::Failure::notRegular:
        throw JobError{exitFile, message(language_, Text::outputNotRegular, {target_})};
    // A folder that could not be flushed gets a message of its own, apart from a plain write
    // failure.
    case files::Failure::folderSync:
        throw JobError{exitFile, message(language_, Text::folderNotFlushed,
                                         {target_, cause(language_, outcome.errorNumber)})};
    default:
        throw JobError{exitFile, message(language_, Text::cannotWrite,
                                         {target_, cause(language_, outcome.errorNumber)})};
    }
}

void AtomicOutput::write(std::span<const uint8_t> bytes) {
    if (const files::Outcome written = file_.write(bytes); !written.ok())
        fail(written);
}

} // namespace rozorav::jobs
