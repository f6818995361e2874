// A restored picture decoded for the screen, from memory only: the restored
// bytes stay in their guarded memory, Qt's image plugins read them through a
// QBuffer over that memory (no copy, nothing on the disk), and the decoded
// pixels are wiped when the picture is released.
//
// What Qt holds that this cannot wipe: a plugin's own working buffers while
// it decodes (libjpeg's and libpng's rows, freed by them), QMovie's cached
// frames of an animated GIF, the scaled rows QPainter makes while drawing,
// and the window's backing store (the pixels on the screen).
#pragma once

#include "secret_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMovie>
#include <QSize>

#include <memory>

namespace rozorav::viewer {

class DecodedPicture {
  public:
    // Decodes `bytes`, which it keeps while it lives. isPicture() is false
    // when no plugin knows them.
    explicit DecodedPicture(jobs::SecretText bytes);
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture &) = delete;
    DecodedPicture &operator=(const DecodedPicture &) = delete;

    bool isPicture() const { return movie_ != nullptr || !still_.isNull(); }
    QSize size() const;
    // The picture, or an animation's current frame.
    QImage frame() const;
    // The animation, running; nullptr for a still picture.
    QMovie *movie() const { return movie_.get(); }

  private:
    jobs::SecretText bytes_;
    QByteArray view_; // over bytes_, not a copy
    QBuffer buffer_;
    QImage still_;
    std::unique_ptr<QMovie> movie_;
};

// Overwrites the pixels of `image` with zeros and lets them go. An image
// sharing its pixels with another is only let go: the other keeps them.
void wipeImage(QImage &image);

} // namespace rozorav::viewer
