#include "commands.h"

#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "texts.h"
#include "units.h"

#include <span>

namespace rozorav {
namespace {

// Empties the picture step's buffer slots however the step ends: kept, they
// would hold a second copy of the picture, and through the bytes they share
// the loaded file too, until the program ends. loadedFile stays for the next
// picture step of either command.
struct StepBuffersRelease {
    StepBuffersRelease() = default;
    StepBuffersRelease(const StepBuffersRelease &) = delete;
    StepBuffersRelease &operator=(const StepBuffersRelease &) = delete;
    ~StepBuffersRelease() {
        state.headBytes.release();
        state.tailBytes.release();
        state.protectedBytes.release();
    }
};

// Builds the protected bytes of loadedFile in the slots and saves them; true
// once they are written. The slots are empty again when it returns.
bool buildAndSave(std::string_view password) {
    const StepBuffersRelease release;
    const kc_buffer *loaded = state.loadedFile.get();
    state.fileLength = static_cast<int64_t>(kernel::bufferLength(loaded));
    state.headLength =
        static_cast<int64_t>(protect::headLength(static_cast<uint64_t>(state.fileLength)));
    state.headBytes.store(kernel::leftPart(loaded, state.headLength));
    state.tailBytes.store(kernel::rightPart(loaded, state.fileLength - state.headLength));
    Text separator = kernel::joinTexts({protect::marker, password, protect::marker});
    Buffer separatorBytes = kernel::textToBuffer(separator.c_str());
    Outcome<Buffer> joined =
        kernel::joinBuffers({state.tailBytes.get(), separatorBytes.get(), state.headBytes.get()});
    if (!joined.ok) {
        kernel::messageBox(messages::outOfMemory);
        return false;
    }
    state.protectedBytes.store(std::move(joined.value));
    // Where the picture's own bytes around the cut repeat the separator, the
    // file could never be restored: refuse instead of reporting success.
    const kc_buffer *picture = state.loadedFile.get();
    const std::span<const uint8_t> pictureBytes =
        picture && picture->size ? std::span<const uint8_t>(picture->data, picture->size)
                                 : std::span<const uint8_t>();
    if (!protect::restorable(pictureBytes, password)) {
        kernel::messageBox(messages::cannotRestoreLater);
        return false;
    }
    return saveThroughDialog(state.protectedBytes.get());
}

// The picture step: protect loadedFile with the password and save it.
void protectAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(messages::passwordUnencodable);
        return;
    }
    if (password.value.view().empty()) {
        kernel::messageBox(messages::emptyPassword);
        return;
    }
    if (protect::holdsMarker(password.value.view())) {
        kernel::messageBox(messages::passwordHoldsMarker);
        return;
    }
    if (!buildAndSave(password.value.view()))
        return;
    kernel::messageBox(messages::encryptDone);
    kernel::writeText(unit::label1, KC_PROP_TEXT, texts::encryptPathStep);
}

} // namespace

extern "C" void onEncrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label1, texts::encryptPathStep, texts::encryptPictureStep, protectAndSave});
}

} // namespace rozorav
