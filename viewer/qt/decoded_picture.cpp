#include "viewer/qt/decoded_picture.h"

#include <QCoreApplication>
#include <QImageReader>

namespace rozorav::viewer {

void wipeImage(QImage &image) {
    if (!image.isNull() && image.isDetached())
        jobs::wipe(image.bits(), size_t(image.sizeInBytes()));
    image = QImage();
}

namespace {

void prepare(QImageReader &reader) {
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

} // namespace

DecodedPicture::DecodedPicture(jobs::SecretText bytes, QSize fitInto) : bytes_(std::move(bytes)) {
    view_ = QByteArray::fromRawData(bytes_.data(), qsizetype(bytes_.size()));
    buffer_.setBuffer(&view_);
    buffer_.open(QIODevice::ReadOnly);
    {
        QImageReader reader(&buffer_);
        prepare(reader);
        animated_ = reader.supportsAnimation() && reader.imageCount() != 1;
        // The scaled size applies before the turn that the orientation asks for.
        const bool sideways = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize stored = reader.size();
        const QSize bound = sideways ? fitInto.transposed() : fitInto;
        if (!animated_ && !bound.isEmpty() && stored.isValid() &&
            reader.supportsOption(QImageIOHandler::ScaledSize) &&
            (stored.width() > bound.width() || stored.height() > bound.height())) {
            reader.setScaledSize(stored.scaled(bound, Qt::KeepAspectRatio));
            reduced_ = true;
        }
        still_ = reader.read(); // an animation's first frame
        reduced_ = reduced_ && !still_.isNull();
        stillSize_ = reduced_ ? (sideways ? stored.transposed() : stored) : still_.size();
    }
    // A picture goes to the window's thread, where a movie may read through
    // the buffer and where it is let go; what is not one goes where it was made.
    if (QCoreApplication *application = QCoreApplication::instance(); application && isPicture())
        buffer_.moveToThread(application->thread());
}

void DecodedPicture::play() {
    if (!animated_ || movie_ || still_.isNull())
        return;
    buffer_.seek(0);
    movie_ = std::make_unique<QMovie>(&buffer_);
    movie_->setCacheMode(QMovie::CacheNone);
    if (movie_->isValid() && movie_->jumpToFrame(0)) {
        movie_->start();
        wipeImage(still_);
    } else {
        movie_.reset(); // the first frame stays, still
    }
}

DecodedPicture::~DecodedPicture() {
    movie_.reset(); // it reads the buffer: it goes first
    wipeImage(still_);
    buffer_.close();
    // bytes_ is wiped when it goes, after everything that read it.
}

QSize DecodedPicture::size() const {
    return movie_ ? movie_->currentImage().size() : stillSize_;
}

void DecodedPicture::decodeFull() {
    if (!reduced_)
        return;
    buffer_.seek(0);
    QImageReader reader(&buffer_);
    prepare(reader);
    QImage full = reader.read();
    if (full.isNull())
        return;
    wipeImage(still_);
    still_ = std::move(full);
    stillSize_ = still_.size();
    reduced_ = false;
}

QImage DecodedPicture::frame() const {
    return movie_ ? movie_->currentImage() : still_;
}

} // namespace rozorav::viewer
