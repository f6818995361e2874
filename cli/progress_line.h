// The text of the progress line, fitted to the terminal's width: it must never
// wrap, or every refresh leaves a line of debris behind.
#pragma once

#include "job_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rozorav::cli {

using namespace rozorav::jobs;

struct ProgressFigures {
    std::string name; // the file, as the user gave it (in textEncoding())
    uint64_t done = 0;
    std::optional<uint64_t> total; // nullopt: a stream of unknown length
    double seconds = 0;            // since the work on the file began
};

// How many columns `utf8` takes on a terminal: two for a wide (East Asian)
// character, none for a combining mark, one for anything else, an invalid
// byte included.
int displayWidth(std::string_view utf8);

// "rozorav-cli: NAME: 45%, 12.3 of 27.0 MiB, 655.0 MiB/s, 0:03 left", or as
// much of it as fits in `columns` - 1 columns (the last column is left free:
// writing there wraps on some terminals), in textEncoding(). As room runs
// out, the tool's name goes first, then the file name's start (an ellipsis
// stands for it; its end tells files apart), then the rate, then the amounts,
// and the file name last of all: the percentage and the time left stay
// longest. Without a total there is neither.
std::string progressLine(Language language, const ProgressFigures &figures, int columns);

// `text` (in textEncoding()) cut to fit in `columns` - 1 columns.
std::string fitToColumns(std::string_view text, int columns);

} // namespace rozorav::cli
