/*
 * Turns argv into Options in one pass, then checks the operands against the command in a second
 * step; parseCommand reads only what parseArguments returned, so it must run after it. Neither
 * function opens or inspects a file. Every rejection is a JobError carrying exitUsage and a
 * message in the caller's language, so a typing mistake stops the run before any input or output
 * exists.
 */
#include "arguments.h"

#include <algorithm>
#include <span>

namespace rozorav::cli {

Options parseArguments(Language language, int argc, const char *const *argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Anything after "--", a lone "-", an empty argument or a word not starting with '-'
        // becomes an operand, in the order given; for example "protect -- -f out" gives the
        // operands protect, -f and out.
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
        } else if (arg == "--legacy") {
            options.legacy = true;
        } else if (arg == "--remove-original") {
            options.removeOriginal = true;
        } else if (arg == "--each") {
            options.each = true;
        } else if (arg == "--recursive" || arg == "-r") {
            options.recursive = true;
        } else if (arg == "--password-file") {
            // "--password-file" as the last argument has no value to take. Otherwise the next
            // argument is taken whole, even when it begins with '-', and the loop skips past it.
            if (i + 1 == argc)
                throw JobError{exitUsage, message(language, Text::missingValue, {arg})};
            options.passwordFile = argv[++i];
        } else if (arg.starts_with("--password-file=")) {
            // The value is everything after the first '=', so "--password-file=" sets an empty
            // path rather than none.
            options.passwordFile = arg.substr(arg.find('=') + 1);
        } else if (arg == "--password" || arg.starts_with("--password=") || arg == "-p") {
            throw JobError{exitUsage, message(language, Text::passwordOnCommandLine)};
        } else {
            // The option fills two places in the message.
            throw JobError{exitUsage, message(language, Text::unknownOption, {arg, arg})};
        }
    }
    return options;
}

Command parseCommand(Language language, const Options &options) {
    if (options.operands.empty())
        throw JobError{exitUsage, message(language, Text::noCommand)};
    const std::string &name = options.operands[0];
    if (name != "protect" && name != "restore")
        throw JobError{exitUsage, message(language, Text::unknownCommand, {name})};
    const Command command = name == "protect" ? Command::protect : Command::restore;
    if (options.recursive && !options.each)
        throw JobError{exitUsage, message(language, Text::recursiveOnlyWithEach)};
    // The operands after the command; empty when only the command was given.
    const auto files = std::span(options.operands).subspan(1);
    // --remove-original is refused for restore, and for protect whenever "-" is among the files,
    // with or without --each.
    if (options.removeOriginal &&
        (command != Command::protect ||
         std::ranges::find(files, standardStream) != files.end()))
        throw JobError{exitUsage, message(language, Text::removeOriginalOnlyForFiles)};
    if (options.each) {
        if (files.empty())
            throw JobError{exitUsage, message(language, Text::eachNeedsFiles, {name})};
        // Each output goes beside its input, which a stream has not.
        if (std::ranges::find(files, standardStream) != files.end())
            throw JobError{exitUsage, message(language, Text::dashWithEach)};
        return command;
    }
    // Without --each there must be exactly INPUT and OUTPUT; "protect a b c" and "protect a" both
    // stop here.
    if (files.size() != 2)
        throw JobError{exitUsage, message(language, Text::wrongOperandCount, {name})};
    const bool dashIn = files[0] == standardStream;
    const bool dashOut = files[1] == standardStream;
    // "-" is allowed only as protect's input and restore's output, so "restore - out" and "protect
    // in -" both fail here.
    if ((dashIn && command == Command::restore) || (dashOut && command == Command::protect))
        throw JobError{exitUsage, message(language, Text::dashNotHere)};
    return command;
}

} // namespace rozorav::cli
