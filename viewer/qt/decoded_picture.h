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
    // when no plugin knows them. A still picture larger than `fitInto` (in
    // device pixels; empty: no bound) whose plugin can decode at a smaller size
    // (JPEG, in its DCT) is decoded at the size that fits: faster, and all
    // that a fitted view shows; decodeFull() gives every pixel when asked.
    // The camera's orientation (Exif) is applied. May run on any thread; an
    // animation holds its first frame until play() runs on the window's.
    explicit DecodedPicture(jobs::SecretText bytes, QSize fitInto = {});
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture &) = delete;
    DecodedPicture &operator=(const DecodedPicture &) = delete;

    bool isPicture() const { return movie_ != nullptr || !still_.isNull(); }
    // The picture's own size, however it was decoded.
    QSize size() const;
    // The picture (perhaps decoded smaller, see reduced()), or an animation's
    // current frame.
    QImage frame() const;
    // True while frame() holds fewer pixels than the picture has.
    bool reduced() const { return reduced_; }
    // Decodes the picture again at its full size, when it was reduced; the
    // reduced pixels are wiped. Stays reduced if that decoding fails.
    void decodeFull();
    // True for an animation (more than one frame), playing or not yet.
    bool animated() const { return animated_; }
    // Starts an animation on the calling thread (the window's); a still
    // picture stays as it is.
    void play();
    // The animation, running; nullptr for a still picture or before play().
    QMovie *movie() const { return movie_.get(); }

  private:
    jobs::SecretText bytes_;
    QByteArray view_; // over bytes_, not a copy
    QBuffer buffer_;
    QImage still_;
    QSize stillSize_; // the picture's own size, as it shows
    bool reduced_ = false;
    bool animated_ = false;
    std::unique_ptr<QMovie> movie_;
};

// Overwrites the pixels of `image` with zeros and lets them go. An image
// sharing its pixels with another is only let go: the other keeps them.
void wipeImage(QImage &image);

} // namespace rozorav::viewer
