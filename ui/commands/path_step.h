// The first click of either command: choose a file and load it whole.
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

// Shows "message：path" and the reason on the next line.
void reportFileFailure(const char *message, const char *path, const std::string &reason);

} // namespace rozorav
