// Opening the current file of a session on a worker's thread: restored into
// memory and decoded by the window's own decoder, or the message that says
// why there is no picture.
#pragma once

#include "viewer/core/view_session.h"
#include "viewer/core/viewer_texts.h"

#include <memory>
#include <new>
#include <string>

namespace rozorav::viewer {

template <class Picture> struct Opened {
    std::unique_ptr<Picture> picture; // null when there is none
    std::string message;              // UTF-8: why there is no picture
    bool wrongPassword = false;       // the password does not open the file
};

// Restores the current file of `session` and hands the bytes to `decode`
// (jobs::SecretText && -> std::unique_ptr<Picture>, Picture having
// isPicture()). Never throws. The session must not change meanwhile: a window
// leaves it alone while the job runs.
template <class Picture, class Decode>
Opened<Picture> openCurrent(ViewSession &session, Decode decode) {
    Opened<Picture> opened;
    try {
        opened.picture = decode(session.restoreCurrent());
        if (!opened.picture || !opened.picture->isPicture()) {
            opened.picture.reset();
            opened.message =
                viewerText(session.language(), ViewerText::noPicture, {session.currentName()});
        }
    } catch (const jobs::JobError &error) {
        opened.message = error.message;
        opened.wrongPassword = ViewSession::isWrongPassword(error);
    } catch (const std::bad_alloc &) {
        opened.picture.reset();
        opened.message =
            jobs::message(session.language(), jobs::Text::outOfMemory, {session.currentPath()});
    }
    return opened;
}

} // namespace rozorav::viewer
