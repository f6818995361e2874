// What the two commands share: the dispatch of a click by caption, the first
// click (choose a file and load it whole), the save dialog and failure reports.
#pragma once

#include "kcore_abi.h"

#include <cstdint>
#include <string>

namespace rozorav {

// Shows the file dialog, puts its file name in the path box and loads that
// file into loadedFile; then sets `label`'s caption to `nextCaption`.
// Changes nothing when the dialog holds no file name, and reports a file that
// cannot be read, keeping loadedFile and the caption as they were.
void runPathStep(uint32_t label, const char *nextCaption);

// The save half of either picture step: switches the dialog to save mode,
// shows it and writes `content` to the chosen file; on success sets the dialog
// back to open mode. False when the user cancelled (the dialog stays in save
// mode) or the write failed (reported to the user).
bool saveThroughDialog(const kc_buffer *content);

// A two-click command on an action label whose caption names the next step.
struct TwoClickCommand {
    uint32_t label;
    const char *pathCaption;    // first click: runPathStep, then pictureCaption
    const char *pictureCaption; // second click: pictureStep
    void (*pictureStep)();
};

// One click on the command's label: the step its caption names; a click on
// any other caption does nothing.
void runClick(const TwoClickCommand &command);

// Shows "message：path" and the reason on the next line.
void reportFileFailure(const char *message, const char *path, const std::string &reason);

} // namespace rozorav
