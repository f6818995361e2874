#include "commands.h"

#include "kernel_calls.h"
#include "texts.h"
#include "names.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "units.h"
#include "window_jobs.h"

#include <optional>
#include <string>

namespace rozorav {
namespace {

namespace strong = protect::strong;

// The picture when the legacy restore rule accepts the cut that the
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
        refused.reason = say(texts::legacyWrongPassword);
        return refused;
    }
    Outcome<Buffer> picture = kernel::joinBuffers({pieces.at(1), pieces.at(0)});
    if (!picture.ok)
        picture.reason = say(texts::outOfMemory);
    return picture;
}

// Asks where to save, proposing `proposal` (GB18030), and refuses the
// protected file itself. Nullopt when cancelled or refused (told).
std::optional<std::string> chooseTarget(const std::string &input, const std::string &proposal) {
    const std::optional<SaveTarget> target = chooseSaveTarget("", proposal);
    if (!target)
        return std::nullopt;
    if (const std::optional<jobs::JobError> refused = refusedTarget(input, target->path)) {
        tell(*refused);
        return std::nullopt;
    }
    return target->path;
}

// The legacy rule over the whole file, as the kernel splits it; the saved
// path, none when it did not.
std::optional<std::string> restoreLegacy(const std::string &input, std::string_view password) {
    if (!readLoadedFile())
        return std::nullopt;
    Outcome<Buffer> picture = restorePicture(password);
    if (!picture.ok) {
        kernel::messageBox(picture.reason.c_str());
        return std::nullopt;
    }
    const std::optional<std::string> target =
        chooseTarget(input, fromFileSystem(jobs::legacyRestoredPath(fileSystemPath(input))));
    if (!target || !saveBuffer(*target, picture.value.get()))
        return std::nullopt;
    return target;
}

// The picture step: restore the picture from the file the path box names and
// save it. A strong file is read through and authenticated whole before the
// save dialog opens, and streamed from the disk both times.
void restoreAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(say(texts::passwordUnencodable));
        return;
    }
    const std::optional<std::string> input =
        actedOnPath(unit::label2, say(texts::decryptPictureStep));
    if (!input)
        return;
    const std::string path = fileSystemPath(*input);
    strong::Keyring keyring(strongPassword(password.value.view()));
    StripProgress progress;
    // The save dialog has asked before anything is replaced.
    jobs::FileRun run(windowRunSettings(false, true), keyring,
                      password.value.view(), progress);
    jobs::Examined examined;
    if (const auto failure = runInJob(progress, [&] {
            jobs::InputFile file(windowLanguageInUse(), path);
            examined = run.examine(file);
        })) {
        tell(*failure);
        return;
    }
    std::optional<std::string> restored;
    if (!examined.strong) {
        restored = restoreLegacy(*input, password.value.view());
    } else if ((restored = chooseTarget(
                    *input, fromFileSystem(jobs::strongRestoredPath(path, examined.storedName))))) {
        if (const auto failure = runInJob(progress, [&] {
                jobs::InputFile file(windowLanguageInUse(), path);
                run.restoreTo(file, fileSystemPath(*restored));
            })) {
            tell(*failure);
            return;
        }
    }
    if (!restored)
        return;
    kernel::writeText(unit::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
    kernel::offerToOpen(say(texts::decryptDone), restored->c_str());
}

} // namespace

extern "C" void onDecrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label2, say(texts::decryptPathStep), say(texts::decryptPictureStep),
              say(texts::protectedTypes), restoreAndSave});
}

} // namespace rozorav
