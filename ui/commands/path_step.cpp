/*
 * Keeps the path of the last loaded file and runs the steps that the encrypt and decrypt commands
 * share. runClick reads the label's caption to choose the step. The path step ends in loadPath,
 * which checks that the file is readable, records it and moves the label to the picture step. It
 * also drops any bytes that an earlier step read. A picture step then asks actedOnPath for its
 * file, and readLoadedFile reads the bytes only when a step needs them. The Open and Save dialogs
 * are the same dialog1 unit, so each use sets its mode, file types and proposed name again.
 */
#include "path_step.h"

#include "kernel_calls.h"
#include "texts.h"
#include "program_state.h"
#include "units.h"
#include "window_jobs.h"

namespace rozorav {
namespace {

// This is a function-local static, so it starts empty and keeps its value across all commands
// until the next successful loadPath.
std::string &heldPath() {
    static std::string path;
    return path;
}

} // namespace

const std::string &loadedPath() {
    return heldPath();
}

void reportFileFailure(const char *message, const char *path, const std::string &reason) {
    Text text = kernel::joinTexts({message, path, "\n", reason});
    kernel::messageBox(text.c_str());
}

// Writing the types first lets the returned index be the one dialog1 holds for this set of types.
int64_t rememberedTypeIndex(const char *fileTypes) {
    kernel::writeText(unit::dialog1, KC_PROP_FILE_TYPES, fileTypes);
    return kernel::readInteger(unit::dialog1, KC_PROP_FILE_TYPE_INDEX);
}

std::optional<SaveTarget> chooseSaveTarget(const char *fileTypes, const std::string &proposedPath) {
    kernel::writeInteger(unit::dialog1, KC_PROP_DIALOG_MODE, 1);
    kernel::writeText(unit::dialog1, KC_PROP_FILE_TYPES, fileTypes);
    kernel::writeText(unit::dialog1, KC_PROP_PROPOSED_NAME, proposedPath.c_str());
    const bool chosen = kernel::showDialog(unit::dialog1);
    // The proposal is cleared whether or not a file was chosen, so a later use of dialog1 does not
    // keep proposing this path.
    kernel::writeText(unit::dialog1, KC_PROP_PROPOSED_NAME, "");
    if (!chosen)
        return std::nullopt;
    Outcome<Text> target = kernel::readText(unit::dialog1, KC_PROP_FILE_NAME);
    // A dialog that reports success but gives an unreadable or empty name is treated as cancelled.
    if (!target.ok || target.value.view().empty())
        return std::nullopt;
    return SaveTarget{std::string(target.value.view()),
                      kernel::readInteger(unit::dialog1, KC_PROP_FILE_TYPE_INDEX)};
}

bool saveBuffer(const std::string &path, const kc_buffer *content) {
    Outcome<bool> written = kernel::writeFile(path.c_str(), content);
    if (!written.ok) {
        reportFileFailure(say(texts::cannotSave), path.c_str(), written.reason);
        return false;
    }
    return true;
}

bool loadPath(uint32_t label, const char *nextCaption, const std::string &path) {
    // The path goes on as it came, not back out of the path box, which gives
    // only what GBK holds.
    kernel::writeText(unit::edit1, KC_PROP_TEXT, path.c_str());
    // Setting the dialog's file name makes the next Open or Save dialog start beside this file.
    kernel::writeText(unit::dialog1, KC_PROP_FILE_NAME, path.c_str());
    if (const std::optional<std::string> why = whyUnreadable(path)) {
        reportFileFailure(say(texts::cannotRead), path.c_str(), *why);
        return false;
    }
    // The path is recorded only after the readability check passes, so a failed load leaves the
    // previous file and the label unchanged.
    heldPath() = path;
    // What an earlier step read is of another file now.
    state.loadedFile.release();
    kernel::writeText(label, KC_PROP_TEXT, nextCaption);
    return true;
}

void runPathStep(uint32_t label, const char *nextCaption, const char *fileTypes) {
    kernel::writeInteger(unit::dialog1, KC_PROP_DIALOG_MODE, 0);
    kernel::writeText(unit::dialog1, KC_PROP_FILE_TYPES, fileTypes);
    if (!kernel::showDialog(unit::dialog1))
        return;
    Outcome<Text> chosen = kernel::readText(unit::dialog1, KC_PROP_FILE_NAME);
    if (!chosen.ok || chosen.value.view().empty())
        return;
    loadPath(label, nextCaption, std::string(chosen.value.view()));
}

std::optional<std::string> actedOnPath(uint32_t label, const char *pictureCaption) {
    Outcome<Text> shown = kernel::readText(unit::edit1, KC_PROP_TEXT);
    // A name GBK cannot hold reads back as a failure: nobody typed it.
    if (!shown.ok || shown.value.view() == heldPath()) {
        if (const std::optional<std::string> why = whyUnreadable(heldPath())) {
            reportFileFailure(say(texts::cannotRead), heldPath().c_str(), *why);
            return std::nullopt;
        }
        return heldPath();
    }
    const std::string typed(shown.value.view());
    // The label is given pictureCaption here, so it stays at the picture step while the typed path
    // replaces the loaded one.
    if (!loadPath(label, pictureCaption, typed))
        return std::nullopt;
    return typed;
}

bool readLoadedFile() {
    // This reads the held path rather than the path box, so the caller must run actedOnPath first
    // to load any path typed there.
    Outcome<Buffer> file = kernel::readFile(heldPath().c_str());
    if (!file.ok) {
        reportFileFailure(say(texts::cannotRead), heldPath().c_str(), file.reason);
        return false;
    }
    state.loadedFile.store(std::move(file.value));
    return true;
}

void runClick(const TwoClickCommand &command) {
    Outcome<Text> caption = kernel::readText(command.label, KC_PROP_TEXT);
    // A caption that matches neither step, such as one changed by speakWindowLanguage to text
    // these strings do not equal, makes the click do nothing.
    if (caption.value == command.pathCaption)
        runPathStep(command.label, command.pictureCaption, command.pathTypes);
    else if (caption.value == command.pictureCaption)
        command.pictureStep();
}

} // namespace rozorav
