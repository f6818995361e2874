// What the two commands share: the dispatch of a click by caption, the first
// click (choose a file and load it whole), the save dialog and failure reports.
#pragma once

#include "kcore_abi.h"
#include "kernel_calls.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rozorav {

// Shows the Open dialog offering `fileTypes` (empty: any file) and goes on as
// loadPath() with the chosen path. A cancelled dialog changes nothing.
void runPathStep(uint32_t label, const char *nextCaption, const char *fileTypes);

// The path step with `path` (GB18030): the path box shows it and a later
// dialog starts beside it. A file that cannot be read is reported and changes
// nothing else; otherwise it becomes the loaded file and `label` reads
// `nextCaption`. Only the step that needs the bytes reads them. True when loaded.
bool loadPath(uint32_t label, const char *nextCaption, const std::string &path);

// The path (GB18030) of the loaded file; empty before the first load.
const std::string &loadedPath();

// The file a picture step acts on: the one the path box names. A path typed
// there since the last load is loaded first, as loadPath() does (the label
// stays at `pictureCaption`). Nullopt when it cannot be read, which is reported.
std::optional<std::string> actedOnPath(uint32_t label, const char *pictureCaption);

// Reads the loaded file whole into loadedFile, for the legacy format's steps.
// False when it cannot be read, which is reported.
bool readLoadedFile();

// Where a save goes: the chosen path (GB18030) and the offered type chosen.
struct SaveTarget {
    std::string path;
    int64_t typeIndex = 0;
};

// Shows the Save dialog offering `fileTypes` (empty: any file) and proposing
// `proposedPath` (GB18030; empty: none). Nullopt when cancelled.
std::optional<SaveTarget> chooseSaveTarget(const char *fileTypes, const std::string &proposedPath);

// The type index the Save dialog will start with for `fileTypes`: the one
// chosen last time.
int64_t rememberedTypeIndex(const char *fileTypes);

// Writes `content` to `path` through the kernel; false when it failed (reported).
bool saveBuffer(const std::string &path, const kc_buffer *content);

// A two-click command on an action label whose caption names the next step.
struct TwoClickCommand {
    uint32_t label;
    const char *pathCaption;    // first click: runPathStep, then pictureCaption
    const char *pictureCaption; // second click: pictureStep
    const char *pathTypes;      // what the first click's Open dialog offers
    void (*pictureStep)();
};

// One click on the command's label: the step its caption names; a click on
// any other caption does nothing.
void runClick(const TwoClickCommand &command);

// Shows "message：path" and the reason on the next line.
void reportFileFailure(const char *message, const char *path, const std::string &reason);

} // namespace rozorav
