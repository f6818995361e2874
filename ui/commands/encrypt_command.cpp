#include "commands.h"

#include "gbk.h"
#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "strong_files.h"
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

std::span<const uint8_t> loadedBytes() {
    const kc_buffer *picture = state.loadedFile.get();
    return picture && picture->size ? std::span<const uint8_t>(picture->data, picture->size)
                                    : std::span<const uint8_t>();
}

// Builds the legacy protected bytes of loadedFile in the slots and saves them
// to `target`; true once they are written. The slots are empty again when it
// returns.
bool buildAndSave(std::string_view password, const std::string &target) {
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
    if (!protect::restorable(loadedBytes(), password)) {
        kernel::messageBox(messages::cannotRestoreLater);
        return false;
    }
    return saveBuffer(target, state.protectedBytes.get());
}

// The picture step: protect loadedFile with the password in the format the
// Save dialog's type names, and save it there.
void protectAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(messages::passwordUnencodable);
        return;
    }
    if (password.value.view().empty()) {
        kernel::messageBox(messages::passwordNeeded);
        return;
    }
    if (protect::holdsMarker(password.value.view())) {
        kernel::messageBox(messages::passwordHoldsMarker);
        return;
    }
    const bool strongFirst =
        rememberedTypeIndex(messages::protectTypes) == messages::strongTypeIndex;
    const std::optional<SaveTarget> target = chooseSaveTarget(
        messages::protectTypes, strongFirst ? loadedPath() + ".rzv" : std::string());
    if (!target)
        return;
    bool saved = false;
    if (target->typeIndex == messages::strongTypeIndex) {
        // Strong passwords are the typed characters' UTF-8 bytes.
        const std::optional<std::string> utf8 = gbk::toUtf8(password.value.view());
        if (!utf8) {
            kernel::messageBox(messages::passwordUnencodable);
            return;
        }
        saved = sealToFile(loadedBytes(), loadedPath(), *utf8, target->path);
    } else {
        saved = buildAndSave(password.value.view(), target->path);
    }
    if (!saved)
        return;
    kernel::messageBox(messages::encryptDone);
    kernel::writeText(unit::label1, KC_PROP_TEXT, texts::encryptPathStep);
}

} // namespace

extern "C" void onEncrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label1, texts::encryptPathStep, texts::encryptPictureStep,
              messages::pictureTypes, protectAndSave});
}

} // namespace rozorav
