#include "path_step.h"

#include "kernel_calls.h"
#include "messages.h"
#include "program_state.h"
#include "units.h"

namespace rozorav {

void reportFileFailure(const char *message, const char *path, const std::string &reason) {
    Text text = kernel::joinTexts({message, path, "\n", reason});
    kernel::messageBox(text.c_str());
}

bool saveThroughDialog(const kc_buffer *content) {
    kernel::writeInteger(unit::dialog1, KC_PROP_DIALOG_MODE, 1);
    if (!kernel::showDialog(unit::dialog1))
        return false;
    Outcome<Text> target = kernel::readText(unit::dialog1, KC_PROP_FILE_NAME);
    Outcome<bool> written = kernel::writeFile(target.value.c_str(), content);
    if (!written.ok) {
        reportFileFailure(messages::cannotSave, target.value.c_str(), written.reason);
        return false;
    }
    kernel::writeInteger(unit::dialog1, KC_PROP_DIALOG_MODE, 0);
    return true;
}

void runPathStep(uint32_t label, const char *nextCaption) {
    kernel::showDialog(unit::dialog1); // a cancel keeps the earlier choice, which is used
    Outcome<Text> chosen = kernel::readText(unit::dialog1, KC_PROP_FILE_NAME);
    if (!chosen.ok || chosen.value.view().empty())
        return;
    kernel::writeText(unit::edit1, KC_PROP_TEXT, chosen.value.c_str());
    Outcome<Text> path = kernel::readText(unit::edit1, KC_PROP_TEXT);
    Outcome<Buffer> file = kernel::readFile(path.value.c_str());
    if (!file.ok) {
        reportFileFailure(messages::cannotRead, path.value.c_str(), file.reason);
        return;
    }
    state.loadedFile.store(std::move(file.value));
    kernel::writeText(label, KC_PROP_TEXT, nextCaption);
}

void runClick(const TwoClickCommand &command) {
    Outcome<Text> caption = kernel::readText(command.label, KC_PROP_TEXT);
    if (caption.value == command.pathCaption)
        runPathStep(command.label, command.pictureCaption);
    else if (caption.value == command.pictureCaption)
        command.pictureStep();
}

} // namespace rozorav
