#include "commands.h"

#include "gbk.h"
#include "kernel_calls.h"
#include "messages.h"
#include "path_step.h"
#include "program_state.h"
#include "protected_format.h"
#include "strong/stored_name.h"
#include "strong_files.h"
#include "texts.h"
#include "units.h"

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
        refused.reason = messages::legacyWrongPassword;
        return refused;
    }
    Outcome<Buffer> picture = kernel::joinBuffers({pieces.at(1), pieces.at(0)});
    if (!picture.ok)
        picture.reason = messages::outOfMemory;
    return picture;
}

std::span<const uint8_t> loadedBytes() {
    const kc_buffer *file = state.loadedFile.get();
    return file && file->size ? std::span<const uint8_t>(file->data, file->size)
                              : std::span<const uint8_t>();
}

// A legacy file has no name inside: the protected file's own name without
// ".rzv", when it has that suffix.
std::string legacyProposal() {
    const std::string &path = loadedPath();
    const std::string suffix = ".rzv";
    if (path.size() > suffix.size() && path.ends_with(suffix) &&
        path[path.size() - suffix.size() - 1] != '/')
        return path.substr(0, path.size() - suffix.size());
    return {};
}

// Restores by the legacy rule and saves; the saved path, none when it did not.
std::optional<std::string> restoreLegacy(Outcome<Buffer> picture) {
    if (!picture.ok) {
        kernel::messageBox(picture.reason.c_str());
        return std::nullopt;
    }
    const std::optional<SaveTarget> target = chooseSaveTarget("", legacyProposal());
    if (!target || !saveBuffer(target->path, picture.value.get()))
        return std::nullopt;
    return target->path;
}

// The stored original name beside the protected file.
std::string strongProposal(const std::string &storedName) {
    const std::string input = fileSystemPath(loadedPath());
    const std::string name = strong::usableStoredName(storedName, input);
    const size_t slash = input.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
    return fromFileSystem(folder + name);
}

std::optional<std::string> restoreStrong(std::string_view passwordGbk) {
    // GBK always converts; strong passwords are the typed characters' UTF-8 bytes.
    const std::string utf8 = gbk::toUtf8(passwordGbk).value_or(std::string());
    strong::Keyring keyring(utf8);
    const strong::Opened peeked = peekName(keyring, loadedBytes());
    if (peeked.error != strong::Error::None) {
        // A legacy file may start like a strong one by chance.
        Outcome<Buffer> picture = restorePicture(passwordGbk);
        if (picture.ok)
            return restoreLegacy(std::move(picture));
        kernel::messageBox(openFailureMessage(peeked.error));
        return std::nullopt;
    }
    const std::optional<SaveTarget> target =
        chooseSaveTarget("", strongProposal(peeked.storedName));
    if (!target || !openToFile(keyring, loadedBytes(), target->path))
        return std::nullopt;
    return target->path;
}

// The picture step: restore the picture from loadedFile and save it.
void restoreAndSave() {
    Outcome<Text> password = kernel::readText(unit::edit3, KC_PROP_TEXT);
    if (!password.ok) {
        kernel::messageBox(messages::passwordUnencodable);
        return;
    }
    const std::optional<std::string> restored =
        strong::looksStrong(loadedBytes()) ? restoreStrong(password.value.view())
                                           : restoreLegacy(restorePicture(password.value.view()));
    if (!restored)
        return;
    kernel::writeText(unit::label2, KC_PROP_TEXT, texts::decryptPathStep);
    kernel::offerToOpen(messages::decryptDone, restored->c_str());
}

} // namespace

extern "C" void onDecrypt(int32_t, int32_t, int32_t) {
    runClick({unit::label2, texts::decryptPathStep, texts::decryptPictureStep, "", restoreAndSave});
}

} // namespace rozorav
