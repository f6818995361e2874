// Removing the pictures after a protect, when the user chooses it. The engine
// removes each one only once its protected file, read back from the disk,
// gives it again byte for byte; the window only offers, and tells the outcome.
#pragma once

#include "strong/keyring.h"

#include <string>
#include <string_view>
#include <vector>

namespace rozorav {

// A picture protected in this run and the file it went to, both as the file
// system names them (UTF-8).
struct ProtectedPicture {
    std::string picture;
    std::string protectedFile;
};

// Shows `doneGbk`; when `pictures` is not empty, beside OK it offers to remove
// them. When that is chosen, the engine removes each picture whose protected
// file restores to it with the run's password (`keyring` holds it as UTF-8,
// `passwordGbk` as GBK for legacy files), and a second message tells what was
// removed and, for what was kept, why: one picture's outcome, or for several
// the two counts and the first reason.
void offerToRemove(const std::string &doneGbk, const std::vector<ProtectedPicture> &pictures,
                   protect::strong::Keyring &keyring, std::string_view passwordGbk);

} // namespace rozorav
