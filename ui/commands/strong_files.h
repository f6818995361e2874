// The strong format in the window: sealing the loaded picture and opening a
// loaded strong file straight into the chosen file, off the window's thread.
#pragma once

#include "strong/keyring.h"
#include "strong/strong_format.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rozorav {

// The costs new files are sealed with. Only tests change them.
protect::strong::KdfParams sealingKdf();
void setSealingKdfForTests(protect::strong::KdfParams params);

// A path or name in GB18030 as the file system's bytes (UTF-8), and back.
std::string fileSystemPath(const std::string &gb18030);
std::string fromFileSystem(const std::string &utf8);

// What kept a file from being written, for the user.
struct FileProblem {
    enum class Kind {
        exists, // something stands at the target, and it was not to be replaced
        onFile, // `message` names the target's trouble, `reason` says why (GBK)
        plain,  // `message` followed by `reason` says it all (GBK)
    };
    Kind kind;
    std::string message;
    std::string reason;
};

// Seals `picture` into `target` (GB18030) with the keyring's sealing key,
// storing the base name of `pictureName`; the target appears only when
// complete, and an existing one is replaced only with `replaceExisting`.
// Nullopt when written; nothing is shown to the user.
std::optional<FileProblem> sealInto(protect::strong::Keyring &keyring,
                                    std::span<const uint8_t> picture,
                                    const std::string &pictureName, const std::string &target,
                                    bool replaceExisting);

// Opens `file` into `target` (GB18030) as sealInto() writes one: only once the
// whole file authenticated. Nullopt when written; nothing is shown.
std::optional<FileProblem> openInto(protect::strong::Keyring &keyring,
                                    std::span<const uint8_t> file, const std::string &target,
                                    bool replaceExisting);

// Seals `picture` under `passwordUtf8` into `target` (GB18030), storing the
// picture's base name; the target appears only when complete. False when it
// failed, which the user has been told.
bool sealToFile(std::span<const uint8_t> picture, const std::string &pictureName,
                std::string_view passwordUtf8, const std::string &target);

// Learns the stored name of `file` (running the key derivation off the
// window's thread); the keyring keeps the key for openToFile.
protect::strong::Opened peekName(protect::strong::Keyring &keyring, std::span<const uint8_t> file);

// Opens `file` into `target` (GB18030); the target appears only when the whole
// file authenticated. False when it failed, which the user has been told.
bool openToFile(protect::strong::Keyring &keyring, std::span<const uint8_t> file,
                const std::string &target);

// The message for a strong file that does not open.
const char *openFailureMessage(protect::strong::Error error);

} // namespace rozorav
