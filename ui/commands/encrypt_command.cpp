#include "commands.h"

#include "names.h"
#include "kernel_calls.h"
#include "texts.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "remove_originals.h"
#include "window_jobs.h"
#include "units.h"

#include <span>

namespace rozorav {
namespace {

namespace strong = protect::strong;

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
        kernel::messageBox(say(texts::outOfMemory));
        return false;
    }
    state.protectedBytes.store(std::move(joined.value));
    // Where the picture's own bytes around the cut repeat the separator, the
    // file could never be restored: refuse instead of reporting success.
    if (!protect::restorable(loadedBytes(), password)) {
        kernel::messageBox(say(texts::cannotRestoreLater));
        return false;
    }
    return saveBuffer(target, state.protectedBytes.get());
}

// Seals the picture at `picture` (GB18030) into `target` with the password
// that `keyring` holds, streaming both; false when it failed, which the user
// has been told.
bool sealToFile(const std::string &picture, std::string_view passwordGbk, strong::Keyring &keyring,
                const std::string &target) {
    // Everyone who has the program has the preset password.
    if (passwordGbk == texts::presetPassword) {
        kernel::messageBox(say(texts::presetNotForStrong));
        return false;
    }
    StripProgress progress;
    // The save dialog has asked before anything is replaced.
    jobs::FileRun run(windowRunSettings(false, true), keyring, std::nullopt, progress);
    if (const auto failure = runInJob(progress, [&] {
            jobs::InputFile file(windowLanguageInUse(), fileSystemPath(picture));
            run.protectTo(file, fileSystemPath(target));
        })) {
        tell(*failure);
        return false;
    }
    return true;
}

// The picture step: protect the file the path box names with the password,
// in the format the Save dialog's type names, and save it there.
void protectAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(say(texts::passwordUnencodable));
        return;
    }
    if (password.value.view().empty()) {
        kernel::messageBox(say(texts::passwordNeeded));
        return;
    }
    if (protect::holdsMarker(password.value.view())) {
        kernel::messageBox(say(texts::passwordHoldsMarker));
        return;
    }
    const std::optional<std::string> picture =
        actedOnPath(unit::label1, say(texts::encryptPictureStep));
    if (!picture)
        return;
    // Both formats propose NAME.rzv, so a change of type never names the picture.
    const std::optional<SaveTarget> target = chooseSaveTarget(
        say(texts::protectTypes), fromFileSystem(jobs::protectedPath(fileSystemPath(*picture))));
    if (!target)
        return;
    if (const std::optional<jobs::JobError> refused = refusedTarget(*picture, target->path)) {
        tell(*refused);
        return;
    }
    // One keyring seals and then verifies, so a removal derives no key again.
    strong::Keyring keyring(strongPassword(password.value.view()));
    const bool saved = target->typeIndex == texts::legacyTypeIndex
                           ? readLoadedFile() && buildAndSave(password.value.view(), target->path)
                           : sealToFile(*picture, password.value.view(), keyring, target->path);
    if (!saved)
        return;
    offerToRemove(say(texts::encryptDone),
                  {{fileSystemPath(*picture), fileSystemPath(target->path)}}, keyring,
                  password.value.view());
    kernel::writeText(unit::label1, KC_PROP_TEXT, say(texts::encryptPathStep));
}

} // namespace

extern "C" void onEncrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label1, say(texts::encryptPathStep), say(texts::encryptPictureStep),
              say(texts::pictureTypes), protectAndSave});
}

} // namespace rozorav
