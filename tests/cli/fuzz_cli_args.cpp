// Fuzz target: the command line of rozorav-cli. Whatever the arguments, the
// parser ends in options or a usage error, the same in both languages, and an
// accepted command line holds nothing but known options, their values and the
// operands, in the order given: in particular no password.
//
// Input: the arguments after the program name, separated by zero bytes.
#include "arguments.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace rozorav::cli;

// The command stays empty when parseArguments accepts the line but parseCommand then throws.
struct Parsed {
    Options options;
    std::optional<Command> command;
};

using Outcome = std::variant<Parsed, JobError>;

// The program name comes first, and each zero byte ends an argument. For example "a\0b" gives a
// and b, while "a\0" gives a and an empty argument, because whatever follows the last zero is
// pushed whenever the input is non-empty. Empty input gives only the program name.
std::vector<std::string> splitArguments(const uint8_t *data, size_t size) {
    std::vector<std::string> args{"rozorav-cli"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (size > 0)
        args.push_back(std::move(arg));
    return args;
}

// Any rejection must be a usage error that has a message. Anything else aborts, which the fuzzer
// reports as a failure.
JobError checkedError(const JobError &error) {
    if (error.status != exitUsage || error.message.empty())
        std::abort();
    return error;
}

// argv ends with a null pointer, and argc counts only the real arguments. An error from
// parseCommand is checked and then dropped, so the result is still Parsed, with its options and no
// command.
Outcome parse(Language language, const std::vector<std::string> &args) {
    std::vector<const char *> argv;
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    Parsed parsed;
    try {
        parsed.options = parseArguments(language, static_cast<int>(args.size()), argv.data());
    } catch (const JobError &error) {
        return checkedError(error);
    }
    try {
        parsed.command = parseCommand(language, parsed.options);
    } catch (const JobError &error) {
        checkedError(error);
    }
    return parsed;
}

// Accepts the twelve exact spellings, plus the joined "--password-file=" form with any value.
bool isKnownOption(std::string_view arg) {
    static constexpr std::array<std::string_view, 12> known = {
        "--",       "--help", "-h",          "--version", "--force", "-f", "--password-file",
        "--legacy", "--each", "--recursive", "-r",        "--remove-original"};
    return std::find(known.begin(), known.end(), arg) != known.end() ||
           arg.starts_with("--password-file=");
}

// Callers pass i of at least 1, so i - 1 is in range. Any argument right after "--password-file"
// counts as its value, even one that looks like an option.
bool isOptionValue(const std::vector<std::string> &args, size_t i) {
    return args[i - 1] == "--password-file";
}

// True when the arguments are the operands, in order, with nothing between
// them but known options and values that follow "--password-file". An
// argument may fit either way, so every count of operands matched so far is
// followed.
bool onlyOperandsAndOptions(const std::vector<std::string> &args,
                            const std::vector<std::string> &operands) {
    // reached[j] means the arguments read so far can match the first j operands. j goes downward
    // so a state set by this argument is not advanced again by the same argument. Example: for
    // protect, --force, a, b with operands protect, a, b, the states go 0 to 1, stay at 1 over
    // --force, then go to 2 and 3. An argument that is not skippable drops every state it did not
    // advance.
    std::vector<char> reached(operands.size() + 1, 0);
    reached[0] = 1;
    for (size_t i = 1; i < args.size(); ++i) {
        const bool skippable = isKnownOption(args[i]) || isOptionValue(args, i);
        for (size_t j = operands.size() + 1; j-- > 0;) {
            if (!reached[j])
                continue;
            if (j < operands.size() && args[i] == operands[j])
                reached[j + 1] = 1;
            if (!skippable)
                reached[j] = 0;
        }
    }
    return reached[operands.size()];
}

// Starts after the program name, so argv[0] never counts as a given option.
bool given(const std::vector<std::string> &args, std::initializer_list<std::string_view> names) {
    return std::any_of(args.begin() + 1, args.end(), [&](const std::string &arg) {
        return std::find(names.begin(), names.end(), arg) != names.end();
    });
}

// Accepts the path either as the argument after "--password-file" or in the joined
// "--password-file=path" form.
bool passwordFileGiven(const std::vector<std::string> &args, const std::string &path) {
    for (size_t i = 1; i < args.size(); ++i)
        if ((isOptionValue(args, i) && args[i] == path) || args[i] == "--password-file=" + path)
            return true;
    return false;
}

// Every flag that is set must come from one of its spellings on the line, and a password file path
// must appear as typed. When a command is chosen, its name must be the first operand. There must
// then be at least 2 operands with --each, and exactly 3 without it.
void checkAccepted(const std::vector<std::string> &args, const Parsed &parsed) {
    const Options &options = parsed.options;
    if (!onlyOperandsAndOptions(args, options.operands) ||
        (options.passwordFile && !passwordFileGiven(args, *options.passwordFile)) ||
        (options.help && !given(args, {"--help", "-h"})) ||
        (options.version && !given(args, {"--version"})) ||
        (options.force && !given(args, {"--force", "-f"})) ||
        (options.legacy && !given(args, {"--legacy"})) ||
        (options.each && !given(args, {"--each"})) ||
        (options.recursive && !given(args, {"--recursive", "-r"})) ||
        (options.removeOriginal && !given(args, {"--remove-original"})))
        std::abort();
    if (parsed.command) {
        const std::string &name = options.operands.at(0);
        if ((options.each ? options.operands.size() < 2 : options.operands.size() != 3) ||
            name != (*parsed.command == Command::protect ? "protect" : "restore"))
            std::abort();
    }
}

// Errors are compared by status only, because their messages are in different languages.
bool sameOutcome(const Outcome &a, const Outcome &b) {
    if (a.index() != b.index())
        return false;
    if (const auto *error = std::get_if<JobError>(&a))
        return error->status == std::get<JobError>(b).status;
    const Parsed &x = std::get<Parsed>(a);
    const Parsed &y = std::get<Parsed>(b);
    return x.command == y.command && x.options.help == y.options.help &&
           x.options.version == y.options.version && x.options.force == y.options.force &&
           x.options.recursive == y.options.recursive &&
           x.options.removeOriginal == y.options.removeOriginal &&
           x.options.passwordFile == y.options.passwordFile &&
           x.options.operands == y.options.operands;
}

} // namespace

// Parses the same arguments in both languages and aborts if the two outcomes differ. Only an
// accepted line is then checked against the arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<std::string> args = splitArguments(data, size);
    const Outcome english = parse(Language::english, args);
    const Outcome chinese = parse(Language::chinese, args);
    if (!sameOutcome(english, chinese))
        std::abort();
    if (const auto *parsed = std::get_if<Parsed>(&english))
        checkAccepted(args, *parsed);
    return 0;
}
