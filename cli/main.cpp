// rozorav-cli: protects files and restores them from the command line, in the
// strong format by default or, on request, the legacy one that the window writes.
#include "arguments.h"
#include "each_files.h"
#include "file_job.h"
#include "job_error.h"
#include "job_files.h"
#include "job_messages.h"
#include "password_input.h"
#include "platform.h"
#include "progress.h"
#include "standard_streams.h"
#include "terminal.h"

#include "protected_format.h"
#include "strong/keyring.h"
#include "strong/secret.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rozorav;
using namespace rozorav::cli;
using namespace rozorav::jobs;
namespace strong = rozorav::protect::strong;

// Each file's outcome as it comes: written names on standard output, the
// rest on standard error.
class PrintingListener : public BatchListener {
  public:
    PrintingListener(Language language, bool restoring)
        : language_(language), restoring_(restoring) {}
    void written(const std::string &input, const std::string &output) override {
        if (restoring_)
            writeText(stdout, message(language_, Text::restoredTo, {input, output}) + "\n");
    }
    void skipped(const std::string &, const std::string &why) override {
        writeText(stderr, "rozorav-cli: " + why + "\n");
    }
    void failed(const std::string &, const JobError &error) override {
        writeText(stderr, "rozorav-cli: " + error.message + "\n");
    }

  private:
    Language language_;
    bool restoring_;
};

// The password as UTF-8, in guarded memory: read from its file, or typed.
SecretText passwordUtf8(Language language, const Options &options, Command command) {
    return options.passwordFile ? readPasswordFile(language, *options.passwordFile)
                                : askPassword(language, command == Command::protect);
}

// What a run works on, every name checked.
struct Work {
    std::optional<InputFile> input; // a single file's, unless it is standard input
    std::vector<std::string> files; // with --each
    bool fromStandardInput = false;
    bool toStandardOutput = false;
};

// Checks every name of the run, walks the folders of --each, and fills
// `work` in place (an InputFile does not move). Throws JobError.
void checkWork(Language language, const Options &options, bool protecting, Work &work) {
    if (options.each) {
        work.files = filesForEach(
            {.language = language, .protecting = protecting, .recursive = options.recursive},
            std::vector<std::string>(options.operands.begin() + 1, options.operands.end()));
        return;
    }
    const std::string &input = options.operands[1];
    const std::string &output = options.operands[2];
    for (const std::string &operand : {input, output})
        if (holdsPattern(operand))
            throw JobError{exitUsage, message(language, Text::wildcardOnlyWithEach, {operand})};
    work.fromStandardInput = input == standardStream;
    work.toStandardOutput = output == standardStream;
    if (work.fromStandardInput) {
        // The legacy layout puts the picture's end first: it cannot stream.
        if (options.legacy)
            throw JobError{exitUsage, message(language, Text::legacyNeedsFile)};
        if (options.passwordFile == standardStream)
            throw JobError{exitUsage, message(language, Text::dashTwice)};
        refuseTarget(language, output, options.force);
        return;
    }
    work.input.emplace(language, input);
    if (!work.toStandardOutput)
        checkOutput(language, *work.input, output, options.force);
    else if (isTerminal(stdout))
        throw JobError{exitUsage, message(language, Text::binaryToTerminal)};
}

int run(Language language, int argc, char **argv) {
    const std::optional<std::vector<std::string>> arguments = commandLine(argc, argv);
    if (!arguments)
        throw JobError{exitUsage, message(language, Text::argumentNotText)};
    // parseArguments reads from the second entry on, as main() gets them.
    std::vector<const char *> pointers{"rozorav-cli"};
    for (const std::string &argument : *arguments)
        pointers.push_back(argument.c_str());
    const Options options =
        parseArguments(language, static_cast<int>(pointers.size()), pointers.data());
    if (options.help) {
        writeText(stdout, message(language, Text::usage));
        return exitDone;
    }
    if (options.version) {
        writeText(stdout, message(language, Text::version, {ROZORAV_VERSION}));
        return exitDone;
    }
    const Command command = parseCommand(language, options);
    const bool protecting = command == Command::protect;
    if (options.legacy && !protecting)
        throw JobError{exitUsage, message(language, Text::legacyOnlyForProtect)};

    // Every name is checked, and every folder walked, before the password is
    // asked, so that nothing is typed in vain.
    Work work;
    checkWork(language, options, protecting, work);
    if (options.each && work.files.empty())
        return exitDone; // only folders with nothing to do, each noted
    if (!strong::sodiumReady())
        throw JobError{exitFile, message(language, Text::cryptoUnavailable)};
    // The strong format takes the UTF-8 bytes, the legacy format the GBK ones.
    SecretText utf8 = passwordUtf8(language, options, command);
    std::optional<SecretText> gbk;
    if (protecting && options.legacy) {
        gbk = passwordToGbk(language, utf8.view(), true);
        // Other passwords could restore such a file, so it is never written.
        if (protect::holdsMarker(gbk->view()))
            throw JobError{exitPasswordDoesNotFit, message(language, Text::passwordHoldsMarker)};
        utf8.clear(); // no strong file is sealed
    } else if (protecting) {
        if (utf8.empty())
            throw JobError{exitUsage, message(language, Text::emptyPassword)};
    } else {
        gbk = gbkForm(utf8.view());
    }

    TerminalProgress progress(language, TerminalProgress::stderrIsTerminal());
    strong::Keyring keyring(
        utf8.view(), [&progress](std::span<uint8_t> key, std::span<const uint8_t> password,
                                 const strong::Salt &salt, strong::KdfParams params) {
            progress.deriving();
            const strong::Error error = strong::argon2id(key, password, salt, params);
            progress.derived();
            return error;
        });
    utf8 = SecretText(); // wiped: the keyring holds its own guarded copy
    FileRun fileRun({.language = language,
                     .force = options.force,
                     .legacy = options.legacy,
                     .removeOriginals = options.removeOriginal},
                    keyring, gbk ? std::optional<std::string_view>(gbk->view()) : std::nullopt,
                    progress);
    if (options.each) {
        PrintingListener listener(language, !protecting);
        const Tally tally = protecting ? fileRun.protectEach(work.files, listener)
                                       : fileRun.restoreEach(work.files, listener);
        // The summary: one line, when there was more than one file.
        if (work.files.size() > 1 || options.removeOriginal)
            writeText(stdout,
                      message(language, protecting ? Text::protectedSummary : Text::restoredSummary,
                              {std::to_string(tally.done), std::to_string(tally.skipped),
                               std::to_string(tally.failed)}) +
                          (options.removeOriginal
                               ? message(language, Text::originalsRemoved,
                                         {std::to_string(tally.removed)})
                               : std::string()) +
                          "\n");
        return tally.worst;
    }
    const std::string &output = options.operands[2];
    if (work.fromStandardInput) {
        StandardInput source;
        fileRun.protectStream(source, message(language, Text::standardInput), output);
    } else if (work.toStandardOutput) {
        StandardOutput out(language);
        fileRun.restoreToStream(*work.input, out);
    } else if (protecting) {
        fileRun.protectTo(*work.input, output);
        if (options.removeOriginal) {
            const std::string picture = work.input->path();
            work.input.reset();
            fileRun.removeOriginal(picture, output);
        }
    } else {
        fileRun.restoreTo(*work.input, output);
    }
    return exitDone;
}

} // namespace

int main(int argc, char **argv) {
    clearStatusLineOnInterrupt(); // before any thread starts
    prepareProcess();
    const Language language = languageFromEnvironment();
    try {
        return run(language, argc, argv);
    } catch (const JobError &error) {
        writeText(stderr, "rozorav-cli: " + error.message + "\n");
        return error.status;
    } catch (const std::bad_alloc &) {
        writeText(stderr, "rozorav-cli: out of memory\n");
        return exitFile;
    }
}
