#include "viewer/qt/decoded_picture.h"

#include <QImageReader>

namespace rozorav::viewer {

void wipeImage(QImage &image) {
    if (!image.isNull() && image.isDetached())
        jobs::wipe(image.bits(), size_t(image.sizeInBytes()));
    image = QImage();
}

DecodedPicture::DecodedPicture(jobs::SecretText bytes) : bytes_(std::move(bytes)) {
    view_ = QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size()));
    buffer_.setBuffer(&view_);
    buffer_.open(QIODevice::ReadOnly);
    bool animated = false;
    {
        QImageReader reader(&buffer_);
        reader.setDecideFormatFromContent(true);
        animated = reader.supportsAnimation() && reader.imageCount() != 1;
        if (!animated)
            still_ = reader.read();
    }
    if (animated) {
        buffer_.seek(0);
        movie_ = std::make_unique<QMovie>(&buffer_);
        movie_->setCacheMode(QMovie::CacheNone);
        if (movie_->isValid() && movie_->jumpToFrame(0))
            movie_->start();
        else
            movie_.reset();
    }
}

DecodedPicture::~DecodedPicture() {
    movie_.reset(); // it reads the buffer: it goes first
    wipeImage(still_);
    buffer_.close();
    // bytes_ is wiped when it goes, after everything that read it.
}

QSize DecodedPicture::size() const {
    return movie_ ? movie_->currentImage().size() : still_.size();
}

QImage DecodedPicture::frame() const {
    return movie_ ? movie_->currentImage() : still_;
}

} // namespace rozorav::viewer
