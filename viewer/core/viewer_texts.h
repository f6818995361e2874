// The viewer's own texts, in Simplified Chinese and English (UTF-8). What the
// job engine reports (a damaged file, an unreadable one) keeps the engine's
// message.
#pragma once

#include "language.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace rozorav::viewer {

enum class ViewerText {
    windowTitle,
    fileTitle, // {name} ({position}/{count})
    passwordTitle,
    passwordPrompt,
    passwordAgain, // after a password that does not fit
    decrypting,    // while the key is derived and the file restored and decoded
    noPicture,     // {name}
    usage,
    ok,
    cancel,
};

// The text of `what` in `language`, each "{}" replaced in order by `args`.
std::string viewerText(Language language, ViewerText what,
                       std::initializer_list<std::string_view> args = {});

} // namespace rozorav::viewer
