// rozorav-cli: protects pictures and restores them from the command line,
// writing the same protected files as the window.
#include "arguments.h"
#include "cli_error.h"
#include "file_io.h"
#include "messages.h"
#include "password_input.h"

#include "protected_format.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rozorav;
using namespace rozorav::cli;

// The password as GBK bytes, the form stored in protected files.
std::string passwordGbk(Language language, const Options &options, Command command) {
    const bool protecting = command == Command::protect;
    const std::string typed = options.passwordFile
                                  ? readPasswordFile(language, *options.passwordFile)
                                  : askPassword(language, protecting);
    return passwordToGbk(language, typed, protecting);
}

std::span<const uint8_t> asBytes(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// Refuses, before anything is written, a password with which the protected
// file could never be restored. One pass over the picture; it stops at the
// first stray separator.
void checkRestorable(Language language, InputFile &input, const std::string &password) {
    protect::RestorableCheck check(input.size(), password);
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t seen = 0;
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
                       message(language, Text::neverRestorable, {input.path()})};
}

void runProtect(Language language, InputFile &input, const std::string &outputPath, bool force,
                const std::string &password) {
    checkRestorable(language, input, password);
    const protect::ProtectPlan plan = protect::planProtect(input.size(), password);
    AtomicOutput output(language, outputPath, force, input.permissions());
    output.copyFrom(input, plan.tail.offset, plan.tail.length);
    output.write(asBytes(plan.separator));
    output.copyFrom(input, plan.head.offset, plan.head.length);
    input.checkUnchanged();
    output.commit();
}

void runRestore(Language language, InputFile &input, const std::string &outputPath, bool force,
                const std::string &password) {
    // One pass over the file finds the separator; the kernel then copies the
    // two pieces, so the file never has to fit in memory.
    protect::RestoreScanner scanner(password);
    std::vector<uint8_t> buffer(1 << 20);
    while (!scanner.decided()) {
        const size_t n = input.read(buffer);
        if (n == 0)
            break;
        scanner.feed(std::span(buffer).first(n));
    }
    const auto plan = scanner.finish();
    if (!plan)
        throw CliError{exitPasswordDoesNotFit,
                       message(language, Text::passwordDoesNotFit, {input.path()})};
    AtomicOutput output(language, outputPath, force, input.permissions());
    output.copyFrom(input, plan->second.offset, plan->second.length);
    output.copyFrom(input, plan->first.offset, plan->first.length);
    input.checkUnchanged();
    output.commit();
}

int run(Language language, int argc, char **argv) {
    const Options options = parseArguments(language, argc, argv);
    if (options.help) {
        std::fputs(message(language, Text::usage).c_str(), stdout);
        return exitDone;
    }
    if (options.version) {
        std::fputs(message(language, Text::version, {ROZORAV_VERSION}).c_str(), stdout);
        return exitDone;
    }
    const Command command = parseCommand(language, options);
    const std::string &inputPath = options.operands[1];
    const std::string &outputPath = options.operands[2];
    InputFile input(language, inputPath);
    checkOutput(language, input, outputPath, options.force);
    const std::string password = passwordGbk(language, options, command);
    // Other passwords could restore such a file, so it is never written.
    if (command == Command::protect && protect::holdsMarker(password))
        throw CliError{exitPasswordDoesNotFit, message(language, Text::passwordHoldsMarker)};
    if (command == Command::protect)
        runProtect(language, input, outputPath, options.force, password);
    else
        runRestore(language, input, outputPath, options.force, password);
    return exitDone;
}

} // namespace

int main(int argc, char **argv) {
    // The password's encoding comes from LC_CTYPE. If some other category names
    // a locale that is not installed, setting them all fails: take LC_CTYPE alone.
    if (std::setlocale(LC_ALL, "") == nullptr)
        std::setlocale(LC_CTYPE, "");
    const Language language = languageFromEnvironment();
    // Over a file size limit, a write then fails with EFBIG and is reported,
    // instead of the signal ending the tool with its temporary file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(language, argc, argv);
    } catch (const CliError &error) {
        std::fprintf(stderr, "rozorav-cli: %s\n", error.message.c_str());
        return error.status;
    } catch (const std::bad_alloc &) {
        std::fputs("rozorav-cli: out of memory\n", stderr);
        return exitFile;
    }
}
