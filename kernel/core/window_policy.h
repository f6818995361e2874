// What both kernels' windows do alike, written once: the progress strip while
// a job runs, the shortest frame delay of an animation, the rule that a
// remembered place is used only when the window can still be dragged there,
// and the names under which the window keeps its settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace kcore::policy {

// The thin strip along the window's bottom edge while a job runs.
namespace progress_strip {
inline constexpr int kDelayMs = 500; // shown only for work that lasts longer
inline constexpr int kTickMs = 40;   // how often it follows the job
inline constexpr int kHeight = 4;
inline constexpr uint32_t kTrackColour = 0x00C3C3C3; // 0x00BBGGRR
inline constexpr uint32_t kDoneColour = 0x00FF9B2E;

// While the whole is unknown a quarter of the strip runs along it at about
// 250 pixels a second: where it starts `elapsedMs` after the job began.
constexpr int runningPieceWidth(int width) {
    return width / 4 > 1 ? width / 4 : 1;
}
constexpr int runningPieceLeft(int64_t elapsedMs, int width) {
    const int piece = runningPieceWidth(width);
    return static_cast<int>((elapsedMs / 4) % (width + piece)) - piece;
}
} // namespace progress_strip

// A GIF frame shown for less (or 0, "as fast as you can") is shown this long.
inline constexpr int kShortestFrameMs = 50;

// A remembered top-left corner is used only when this point of the title bar,
// by which the window is dragged, lies on a screen.
inline constexpr int kGripX = 30;
inline constexpr int kGripY = 12;

// The settings' names: the window's place, and per offered-types text the
// type chosen last in the file dialog (the key's suffix is a hash of the text).
inline constexpr std::string_view kSettingsOwner = "Rozorav";
inline constexpr std::string_view kSettingsProgram = "rozorav";
inline constexpr std::string_view kWindowGroup = "window";
inline constexpr std::string_view kDialogsGroup = "dialogs";
inline constexpr std::string_view kTypeIndexPrefix = "type-";

} // namespace kcore::policy
