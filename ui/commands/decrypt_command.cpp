#include "commands.h"

#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "texts.h"
#include "units.h"

namespace rozorav {
namespace {

// The picture when the format's restore rule accepts the cut that the
// separator built from the password makes in the loaded bytes.
Outcome<Buffer> restorePicture(std::string_view password) {
    Text separator = kernel::joinTexts({protect::marker, password, protect::marker});
    Buffer separatorBytes = kernel::textToBuffer(separator.c_str());
    BufferList pieces = kernel::split(state.loadedFile.get(), separatorBytes.get());
    auto pieceLength = [&](uint64_t i) {
        return i < pieces.count() ? kernel::bufferLength(pieces.at(i)) : 0;
    };
    if (!protect::cutFits(pieces.count(), pieceLength(0), pieceLength(1))) {
        Outcome<Buffer> refused;
        refused.ok = false;
        refused.reason = messages::wrongPassword;
        return refused;
    }
    Outcome<Buffer> picture = kernel::joinBuffers({pieces.at(1), pieces.at(0)});
    if (!picture.ok)
        picture.reason = messages::outOfMemory;
    return picture;
}

// The picture step: restore the picture from loadedFile and save it.
void restoreAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(messages::passwordUnencodable);
        return;
    }
    Outcome<Buffer> picture = restorePicture(password.value.view());
    if (!picture.ok) {
        kernel::messageBox(picture.reason.c_str());
        return;
    }
    if (!saveThroughDialog(picture.value.get()))
        return;
    kernel::writeText(unit::label2, KC_PROP_TEXT, texts::decryptPathStep);
    kernel::messageBox(messages::decryptDone);
}

} // namespace

extern "C" void onDecrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label2, texts::decryptPathStep, texts::decryptPictureStep, restoreAndSave});
}

} // namespace rozorav
