/*
 * Qt widgets for the kernel's window and controls: a frameless main window with a colour and a
 * tiled picture background, labels, an edit field, a two-image button and an animated picture box.
 * An event filter lets a press and drag move the window. Colours arrive as integers with red in
 * the low byte and go through colourOf, which falls back to a palette colour when a top-byte bit
 * is set. PictureBox copies a GifPicture's frames into images once, then cycles them on a
 * single-shot timer restarted with each frame's delay.
 */
#include "controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cstdlib>

namespace kcore {
namespace {

// Delays of 0 or 1 hundredth would spin the processor; such frames show this long.
constexpr int kShortestFrameMs = 50;

} // namespace

// Red is the low byte, then green, then blue; for example, 0x0000FF is pure red. Any value with a
// bit of 0xFF000000 set picks the fallback.
QColor colourOf(uint32_t value, QColor fallback) {
    if (value & 0xFF000000u)
        return fallback;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::vector<QImage> toImages(const GifPicture &picture) {
    std::vector<QImage> images;
    for (const GifFrame &f : picture.frames) {
        // The frame's ARGB words are only viewed here, one row being width * 4 bytes.
        QImage image(reinterpret_cast<const uchar *>(f.argb.data()), picture.width, picture.height,
                     picture.width * 4, QImage::Format_ARGB32);
        images.push_back(image.copy()); // own the pixels
    }
    return images;
}

// Always returns false, so the watched widget still sees every press, move and release.
bool WindowMover::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only a left press arms a drag. The press point and the window position at that moment
        // are the origin that every later delta is measured from.
        if (e->button() == Qt::LeftButton) {
            pressed_ = true;
            moving_ = false;
            pressGlobal_ = e->globalPosition().toPoint();
            windowAtPress_ = window_->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            break;
        const QPoint delta = e->globalPosition().toPoint() - pressGlobal_;
        // Movement shorter than the platform's drag distance, in Manhattan length, is treated as a
        // click, not a move.
        if (!moving_ && delta.manhattanLength() < QApplication::startDragDistance())
            break;
        // Tried once per drag. If the system move cannot start, the window follows the mouse by
        // hand for the rest of the drag.
        if (!moving_) {
            moving_ = true;
            // The window manager moves it when it can; then the drag is its own.
            if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) {
                // Cleared so that later moves of this drag are ignored here.
                pressed_ = false;
                break;
            }
        }
        window_->move(windowAtPress_ + delta);
        break;
    }
    // A release of any button ends the drag.
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        moving_ = false;
        break;
    default:
        break;
    }
    return false;
}

MainWindow::MainWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setMouseTracking(true);
}

void MainWindow::setBackground(uint32_t colour, QImage picture) {
    QPalette p = palette();
    // The current window colour is the fallback, so an out-of-range colour keeps the existing
    // background.
    p.setColor(QPalette::Window, colourOf(colour, p.color(QPalette::Window)));
    setPalette(p);
    // Auto-fill paints the palette colour under the picture that paintEvent draws.
    setAutoFillBackground(true);
    picture_ = std::move(picture);
    update();
}

void MainWindow::paintEvent(QPaintEvent *) {
    if (!picture_.isNull()) {
        // One tiled fill, across the width from the top edge, unscaled.
        QPainter painter(this);
        // Clamped to the picture's height, so only one row of tiles is drawn and the palette
        // colour shows below it.
        painter.fillRect(QRect(0, 0, width(), std::min(height(), picture_.height())),
                         QBrush(picture_));
    }
    // For the start-up benchmark only.
    static const bool notePaint = std::getenv("ROZORAV_NOTE_FIRST_PAINT") != nullptr;
    if (notePaint)
        firstPaint_.painted(this);
}

void MainWindow::resizeEvent(QResizeEvent *) {
    // onResized and onClosed are optional callbacks; when unset, the events do nothing here.
    if (onResized)
        onResized(size());
}

void MainWindow::closeEvent(QCloseEvent *) {
    if (onClosed)
        onClosed();
}

void LabelWidget::setColours(uint32_t back, uint32_t text) {
    // Fallbacks come from the palette, so an out-of-range colour gives the usual window or text
    // colour.
    back_ = colourOf(back, palette().color(QPalette::Window));
    text_ = colourOf(text, palette().color(QPalette::WindowText));
    update();
}

void LabelWidget::setBackColour(uint32_t back) {
    back_ = colourOf(back, palette().color(QPalette::Window));
    update();
}

void LabelWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    painter.setPen(text_);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void TransparentLabel::setText(const QString &t, uint32_t colour) {
    text_ = t;
    colour_ = colourOf(colour, palette().color(QPalette::WindowText));
    update();
}

void TransparentLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void EditWidget::setColours(uint32_t back, uint32_t text) {
    QPalette p = palette();
    // Base and Text are the roles an edit field paints its field and its typed text with.
    p.setColor(QPalette::Base, colourOf(back, p.color(QPalette::Base)));
    p.setColor(QPalette::Text, colourOf(text, p.color(QPalette::Text)));
    setPalette(p);
}

GraphicButton::GraphicButton(QWidget *parent, QImage normal, QImage lit)
    : QAbstractButton(parent), normal_(std::move(normal)), lit_(std::move(lit)) {
    // WA_Hover makes Qt repaint on enter and leave, so the lit face follows the mouse.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void GraphicButton::paintEvent(QPaintEvent *) {
    // Lit while hovered or held, unless no lit image was given. A null normal image draws nothing.
    const QImage &face = (underMouse() || isDown()) && !lit_.isNull() ? lit_ : normal_;
    if (face.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, face);
}

PictureBox::PictureBox(QWidget *parent, GifPicture picture, int mode)
    : QWidget(parent), frames_(toImages(picture)), mode_(mode) {
    for (const GifFrame &f : picture.frames)
        delaysMs_.push_back(std::max(kShortestFrameMs, f.delayCentiseconds * 10));
    // A single frame, or none, starts no timer, so the picture stays still.
    if (frames_.size() > 1) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
        timer_.start(delaysMs_[0]);
    }
}

void PictureBox::advance() {
    // Wraps to frame 0 after the last. The next wait is the delay of the frame just shown.
    frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    update();
    timer_.start(delaysMs_[static_cast<size_t>(frame_)]);
}

void PictureBox::paintEvent(QPaintEvent *) {
    if (frames_.empty())
        return;
    const QImage &image = frames_[static_cast<size_t>(frame_)];
    QPainter painter(this);
    // Mode 1 stretches the image to the widget. Mode 2 centres it unscaled, and negative offsets
    // crop an image larger than the widget. Any other mode draws it unscaled at the top left.
    switch (mode_) {
    case 1:
        // Filtering would shift the thin frame pieces' colours by a level;
        // only the animated banner is smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, frames_.size() > 1);
        painter.drawImage(rect(), image);
        break;
    case 2:
        painter.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
        break;
    default:
        painter.drawImage(0, 0, image);
        break;
    }
}

} // namespace kcore
