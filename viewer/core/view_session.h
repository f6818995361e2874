// One viewer session: the protected files it goes through, the one it shows,
// and the password they are restored with. One Keyring serves the whole
// session, so files protected together (one salt) cost one key derivation.
#pragma once

#include "viewer/core/file_list.h"

#include "file_job.h"
#include "secret_text.h"
#include "strong/keyring.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rozorav::viewer {

class ViewSession {
  public:
    // `files.paths` must not be empty. Messages come in `language`, as
    // UTF-8. `derive` is a seam for tests; programs keep the default.
    ViewSession(FileList files, Language language,
                protect::strong::Derivation derive = protect::strong::argon2id);

    Language language() const { return language_; }
    size_t count() const { return files_.size(); }
    size_t index() const { return index_; }
    const std::string &currentPath() const { return files_[index_]; }
    // The current file's name without its folder.
    std::string currentName() const;
    // The window title for the current file: its name and place in the list.
    std::string title() const;

    // Go on to the next or previous file, wrapping around at either end.
    void next();
    void previous();

    bool hasPassword() const { return keyring_ != nullptr; }
    // The password (UTF-8) for every file from now on. A new password drops
    // the keys derived from the old one.
    void setPassword(std::string_view utf8);

    // The current file restored into memory, whatever its format: the
    // picture's bytes in guarded memory, wiped when released. Nothing is
    // written. Throws jobs::JobError (with the engine's message); an empty
    // or missing password is Failure::emptyPassword.
    jobs::SecretText restoreCurrent();

    // True when `error` says the password does not open the file (rather
    // than the file being damaged or unreadable).
    static bool isWrongPassword(const jobs::JobError &error);

  private:
    std::vector<std::string> files_;
    size_t index_;
    Language language_;
    protect::strong::Derivation derive_;
    std::unique_ptr<protect::strong::Keyring> keyring_;
    std::optional<jobs::SecretText> passwordGbk_; // nullopt: no GBK form
    jobs::NoProgress progress_;
};

} // namespace rozorav::viewer
