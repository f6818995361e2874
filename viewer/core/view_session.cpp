/*
 * Keeps a viewer session's file list and position, and turns its password into what a restore
 * needs. setPassword builds one Keyring from the UTF-8 password and, where the password converts,
 * a GBK copy for the legacy format. restoreCurrent hands both to a jobs::FileRun that restores the
 * current path into memory. next and previous move the index around the list, and title and
 * currentName read from it. A restore needs setPassword first, and the list must not change while
 * one runs.
 */
#include "viewer/core/view_session.h"

#include "viewer/core/viewer_texts.h"

#include "job_files.h"
#include "platform.h"

#include <utility>

namespace rozorav::viewer {

namespace strong = protect::strong;

// An index past the list's end falls back to 0, so currentPath stays inside a non-empty files_: a
// first of 5 with 3 paths starts at 0.
ViewSession::ViewSession(FileList files, Language language, strong::Derivation derive)
    : files_(std::move(files.paths)), index_(files.first < files_.size() ? files.first : 0),
      language_(language), derive_(std::move(derive)) {
    // The engine's messages and paths in UTF-8, as every viewer shows them.
    jobs::useTextEncoding("UTF-8");
}

std::string ViewSession::currentName() const {
    const std::string &path = currentPath();
    // A backslash separates folders only on Windows; elsewhere it is part of a name. "/a/b.rzv"
    // gives "b.rzv", and a path with no separator is returned whole.
    const size_t slash = path.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ViewSession::title() const {
    // The position counts from 1: index 0 of 3 files reads as 1/3.
    return viewerText(language_, ViewerText::fileTitle,
                      {currentName(), std::to_string(index_ + 1), std::to_string(count())});
}

void ViewSession::next() {
    // With 3 files, index 2 wraps to (2+1)%3 = 0.
    index_ = (index_ + 1) % files_.size();
}

void ViewSession::previous() {
    // The size is added before subtracting 1 so the unsigned index never goes below zero: with 3
    // files, index 0 gives (0+3-1)%3 = 2.
    index_ = (index_ + files_.size() - 1) % files_.size();
}

void ViewSession::setPassword(std::string_view utf8) {
    // The old keys and GBK copy go before the new Keyring is built. A failed conversion below then
    // leaves no GBK form of an earlier password.
    keyring_.reset();
    passwordGbk_.reset();
    keyring_ = std::make_unique<strong::Keyring>(utf8, derive_);
    // The legacy format takes the GBK bytes; a password without a GBK form
    // opens strong files only.
    jobs::SecretText gbk;
    if (jobs::convertSecret(utf8, "UTF-8", "GBK", gbk))
        passwordGbk_ = std::move(gbk);
}

jobs::SecretText ViewSession::restoreCurrent() {
    // No password set, or a Keyring that reports empty, ends here as Failure::emptyPassword before
    // any file is opened. isWrongPassword does not count it as a wrong password.
    if (!keyring_ || keyring_->empty())
        throw jobs::JobError{jobs::exitUsage, jobs::message(language_, jobs::Text::emptyPassword),
                             jobs::Failure::emptyPassword};
    jobs::RunSettings settings;
    settings.language = language_;
    settings.pathEncoding = "UTF-8";
    // The run uses the session's one Keyring, so keys derived for one salt serve later files too.
    // The GBK view is passed only when a GBK form exists.
    jobs::FileRun run(settings, *keyring_,
                      passwordGbk_ ? std::optional<std::string_view>(passwordGbk_->view())
                                   : std::nullopt,
                      progress_);
    jobs::InputFile input(language_, currentPath());
    return run.restoreToMemory(input);
}

bool ViewSession::isWrongPassword(const jobs::JobError &error) {
    // doesNotFit counts as a wrong password too, so the window asks again for either.
    return error.failure == jobs::Failure::wrongPassword ||
           error.failure == jobs::Failure::doesNotFit;
}

} // namespace rozorav::viewer
