// The parts of the tool's file access that are the same on every system.
#include "job_files.h"

namespace rozorav::cli {

CliError InputFile::changedError() const {
    return CliError{exitFile, message(language_, Text::cannotRead,
                                      {path_, message(language_, Text::causeChanged)})};
}

void refuseTarget(Language language, const std::string &outputPath, bool force) {
    switch (files::checkTarget(outputPath, force).failure) {
    case files::Failure::folder:
        throw CliError{exitFile, message(language, Text::cannotWrite,
                                         {outputPath, message(language, Text::causeIsFolder)})};
    case files::Failure::notRegular:
        throw CliError{exitFile, message(language, Text::outputNotRegular, {outputPath})};
    case files::Failure::exists:
        throw CliError{exitUsage, message(language, Text::outputExists, {outputPath})};
    default:
        return;
    }
}

void AtomicOutput::fail(files::Outcome outcome) const {
    switch (outcome.failure) {
    case files::Failure::exists:
        throw CliError{exitUsage, message(language_, Text::outputExists, {target_})};
    case files::Failure::folder:
        throw CliError{exitFile, message(language_, Text::cannotWrite,
                                         {target_, message(language_, Text::causeIsFolder)})};
    case files::Failure::notRegular:
        throw CliError{exitFile, message(language_, Text::outputNotRegular, {target_})};
    case files::Failure::folderSync:
        throw CliError{exitFile, message(language_, Text::folderNotFlushed,
                                         {target_, cause(language_, outcome.errorNumber)})};
    default:
        throw CliError{exitFile, message(language_, Text::cannotWrite,
                                         {target_, cause(language_, outcome.errorNumber)})};
    }
}

void AtomicOutput::write(std::span<const uint8_t> bytes) {
    if (const files::Outcome written = file_.write(bytes); !written.ok())
        fail(written);
}

} // namespace rozorav::cli
