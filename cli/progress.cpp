/*
 * Shows the key derivation and then each file's progress on one status line of standard error,
 * refreshed on a timer. deriving() starts a watcher thread that waits on derivationEnded_ for up
 * to half a second and shows the derivation text only if derived() has not yet set deriving_ false
 * under mutex_. derived() wakes and joins that thread and restarts the clock, as startFile() does
 * for each file. The callback hands every report to show(), which stays silent for the first half
 * second and refreshes at most every 200 ms.
 */
#include "progress.h"

#include "platform.h"
#include "progress_line.h"
#include "terminal.h"

namespace rozorav::cli {

namespace {

constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr auto kRefreshEvery = std::chrono::milliseconds(200);

} // namespace

TerminalProgress::TerminalProgress(Language language, bool enabled)
    : language_(language), enabled_(enabled) {}

bool TerminalProgress::stderrIsTerminal() {
    return isTerminal(stderr);
}

TerminalProgress::~TerminalProgress() {
    // Joins a watcher that deriving() started but derived() never ended, since destroying a
    // joinable std::thread terminates the program.
    derived();
}

void TerminalProgress::deriving() {
    if (!enabled_)
        return;
    deriving_ = true;
    derivationWatch_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // The predicate makes wait_for return true as soon as deriving_ is false, so a derivation
        // that ends before the timeout shows nothing, and spurious wakeups are rechecked.
        if (derivationEnded_.wait_for(lock, kQuietFor, [this] { return !deriving_; }))
            return;
        StatusLine::show(fitToColumns("rozorav-cli: " + message(language_, Text::derivingKey),
                                      terminalColumns()));
    });
}

void TerminalProgress::derived() {
    if (derivationWatch_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            deriving_ = false;
        }
        derivationEnded_.notify_one();
        derivationWatch_.join();
    }
    started_ = Clock::now();
    lastShown_ = started_;
}

void TerminalProgress::startFile(std::string name) {
    name_ = std::move(name);
    started_ = Clock::now();
    lastShown_ = started_;
}

protect::strong::Progress TerminalProgress::callback() {
    if (!enabled_)
        return {};
    return [this](uint64_t done, std::optional<uint64_t> total) { show(done, total); };
}

void TerminalProgress::show(uint64_t done, std::optional<uint64_t> total) {
    const Clock::time_point now = Clock::now();
    if (now - started_ < kQuietFor || now - lastShown_ < kRefreshEvery)
        return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    StatusLine::show(progressLine(language_, {name_, done, total, seconds}, terminalColumns()));
}

void TerminalProgress::clear() {
    StatusLine::clear();
}

} // namespace rozorav::cli
