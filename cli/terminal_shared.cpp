// What both systems' terminal code shares: the status line and the COLUMNS
// variable.
#include "terminal.h"

#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace rozorav::cli {

namespace {

std::mutex gLineMutex;
// Guarded by gLineMutex, this lets clear() write nothing when the line is already empty.
bool gLineShown = false;

} // namespace

int columnsFromEnvironment() {
    if (const char *columns = std::getenv("COLUMNS")) {
        char *end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        // The whole value must be digits in the range 1 to 9999, so "120x" or "0" falls back to
        // 80.
        if (end != columns && *end == '\0' && value > 0 && value < 10000)
            return static_cast<int>(value);
    }
    return 80;
}

void StatusLine::show(std::string_view text) {
    std::lock_guard lock(gLineMutex);
    // The carriage return goes back to the line's start and ESC [K erases to its end, so shorter
    // text leaves nothing behind.
    jobs::writeText(stderr, "\r\033[K" + std::string(text));
    gLineShown = true;
}

void StatusLine::clear() {
    std::lock_guard lock(gLineMutex);
    if (!gLineShown)
        return;
    jobs::writeText(stderr, "\r\033[K");
    gLineShown = false;
}

} // namespace rozorav::cli
