// rozorav-cli: protects pictures and restores them from the command line,
// writing the same protected files as the window.
#include "cli_error.h"
#include "file_io.h"
#include "messages.h"
#include "password_input.h"

#include "gbk.h"
#include "protected_format.h"

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rozorav;
using namespace rozorav::cli;

enum class Command { protect, restore };

struct Options {
    bool help = false;
    bool version = false;
    bool force = false;
    std::optional<std::string> passwordFile;
    std::vector<std::string> operands; // command, INPUT, OUTPUT
};

Options parseArguments(Language language, int argc, char **argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--force" || arg == "-f") {
            options.force = true;
        } else if (arg == "--password-file") {
            if (i + 1 == argc)
                throw CliError{exitUsage, message(language, Text::missingValue, {arg})};
            options.passwordFile = argv[++i];
        } else if (arg.starts_with("--password-file=")) {
            options.passwordFile = arg.substr(arg.find('=') + 1);
        } else if (arg == "--password" || arg.starts_with("--password=") || arg == "-p") {
            throw CliError{exitUsage, message(language, Text::passwordOnCommandLine)};
        } else {
            throw CliError{exitUsage, message(language, Text::unknownOption, {arg})};
        }
    }
    return options;
}

Command parseCommand(Language language, const Options &options) {
    if (options.operands.empty())
        throw CliError{exitUsage, message(language, Text::noCommand)};
    const std::string &name = options.operands[0];
    if (name != "protect" && name != "restore")
        throw CliError{exitUsage, message(language, Text::unknownCommand, {name})};
    if (options.operands.size() != 3)
        throw CliError{exitUsage, message(language, Text::wrongOperandCount, {name})};
    return name == "protect" ? Command::protect : Command::restore;
}

// The password as GBK bytes, the form stored in protected files.
std::string passwordGbk(Language language, const Options &options, Command command) {
    const std::string typed = options.passwordFile
                                  ? readPasswordFile(language, *options.passwordFile)
                                  : askPassword(language, command == Command::protect);
    auto converted = gbk::fromLocale(typed);
    if (!converted)
        throw CliError{exitUsage, message(language, Text::passwordNotGbk)};
    // The window refuses an empty password when protecting; so does the tool.
    if (command == Command::protect && converted->empty())
        throw CliError{exitUsage, message(language, Text::emptyPassword)};
    return *converted;
}

std::span<const uint8_t> asBytes(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

void runProtect(Language language, const InputFile &input, const std::string &outputPath,
                bool force, const std::string &password) {
    const protect::ProtectPlan plan = protect::planProtect(input.size(), password);
    AtomicOutput output(language, outputPath, force);
    output.copyFrom(input, plan.tail.offset, plan.tail.length);
    output.write(asBytes(plan.separator));
    output.copyFrom(input, plan.head.offset, plan.head.length);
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
    AtomicOutput output(language, outputPath, force);
    output.copyFrom(input, plan->second.offset, plan->second.length);
    output.copyFrom(input, plan->first.offset, plan->first.length);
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
