// The command line of rozorav-cli: options and operands, read without touching
// any file, so that what the user typed is checked before anything is opened.
#pragma once

#include "job_error.h"
#include "job_messages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rozorav::cli {

using namespace rozorav::jobs;

enum class Command { protect, restore };

struct Options {
    bool help = false;
    bool version = false;
    bool force = false;
    bool legacy = false; // protect: write the legacy format
    bool each = false;   // every operand after the command is an input
    bool recursive = false; // with each: a folder's subfolders too
    bool removeOriginal = false; // protect: remove each picture once its file is verified
    std::optional<std::string> passwordFile;
    std::vector<std::string> operands; // command, INPUT, OUTPUT (or FILE... with --each)
};

// Reads argv[1] .. argv[argc - 1]. "--" ends the options; "-" and the empty
// argument are operands. Throws JobError (usage) on an unknown option (its
// message shows how to name a file that begins with "-"), an option without
// its value, or any attempt to give the password itself.
Options parseArguments(Language language, int argc, const char *const *argv);

// The command that the operands name. Throws JobError (usage) when there is
// none, it is unknown, or it does not come with exactly INPUT and OUTPUT
// (with --each: with at least one FILE); when "-" stands anywhere but as the
// INPUT of protect (standard input) or the OUTPUT of restore (standard
// output), or anywhere with --each; for --recursive without --each; and for
// --remove-original but with protect from a file.
Command parseCommand(Language language, const Options &options);

// The operand that stands for standard input or output.
inline constexpr std::string_view standardStream = "-";

} // namespace rozorav::cli
