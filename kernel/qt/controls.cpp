/*
 * Implements the window's controls on Qt widgets. Colours arrive as 0x00BBGGRR words, and through
 * colourOf any set high byte means the palette's own colour. MainWindow paints its background,
 * saves its normal place in the user's settings on close and restores that place after leaving
 * maximised. It also rechecks the hover state of its picture buttons when it resizes or changes
 * state. WindowMover drags the frameless window, EditWidget adds an EyeButton in secret mode, and
 * PictureBox plays decoded GIF frames on a single-shot timer.
 */
#include "kernel/qt/controls.h"
#include "kernel/core/kernel_texts.h"
#include "kernel/qt/qt_settings.h"
#include "kernel/qt/qt_text.h"

#include "kernel/core/eye_rule.h"
#include "kernel/core/readable_colour.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace kcore {
namespace {

// The settings key for the window's last normal top-left corner, written by closeEvent and read by
// rememberedPlace.
const QString kPlaceKey = settingsKey(policy::kWindowGroup, "place");

// The eye of a secret edit box: open while the content shows. A press shows
// it; the release keeps or hides it by the one rule of both kernels, timed by
// the events' own timestamps.
class EyeButton : public QAbstractButton {
  public:
    explicit EyeButton(QWidget *parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(fromGbk(kernelText(KernelText::ShowPassword)));
    }
    // Called with true when the content must show, false when it must hide.
    std::function<void(bool)> onShown;

  protected:
    // The content shows at once, and pressedAt_ starts the hold timing in the event's own
    // milliseconds.
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton) {
            pressing_ = true;
            pressedAt_ = e->timestamp();
            if (onShown)
                onShown(true);
        }
        QAbstractButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && pressing_) {
            pressing_ = false;
            // Held means the press lasted at least kEyeHoldMs. The shared rule then takes the old
            // state, the hold and whether the release is still over the button.
            const bool held = e->timestamp() - pressedAt_ >= kEyeHoldMs;
            shown_ = eyeShowsAfterRelease(shown_, held, hitButton(e->position().toPoint()));
            if (onShown)
                onShown(shown_);
        }
        QAbstractButton::mouseReleaseEvent(e);
        update();
    }
    // Draws an eye outline from two quadratic curves through the inset rectangle's left and right
    // midpoints, with a pupil whose radius is 0.3 of its height.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 4, -2, -4);
        QPainterPath outline;
        outline.moveTo(r.left(), r.center().y());
        outline.quadTo(r.center().x(), r.top() - r.height() * 0.6, r.right(), r.center().y());
        outline.quadTo(r.center().x(), r.bottom() + r.height() * 0.6, r.left(), r.center().y());
        p.setPen(QPen(QColor(40, 70, 80), 1.2));
        p.drawPath(outline);
        p.setBrush(QColor(40, 70, 80));
        p.drawEllipse(r.center(), r.height() * 0.3, r.height() * 0.3);
        if (!shown_ && !pressing_) // shut: struck through
            p.drawLine(QPointF(r.left() + 1, r.bottom() + 1), QPointF(r.right() - 1, r.top() - 1));
    }

  private:
    bool shown_ = false;
    bool pressing_ = false;
    ulong pressedAt_ = 0;
};

} // namespace

QColor readableOn(const QColor &back, const QColor &text) {
    const auto word = [](const QColor &c) {
        return static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
    };
    // Packs both colours into the 0x00BBGGRR words the shared rule takes, then unpacks its answer.
    const uint32_t readable = readableOn(word(back), word(text));
    return QColor(readable & 0xFF, (readable >> 8) & 0xFF, (readable >> 16) & 0xFF);
}

QPoint onAScreen(QPoint wanted, QPoint fallback) {
    // Tests a grip point offset from the window's corner, not the corner itself, against each
    // screen's full geometry.
    const QPoint grip = wanted + QPoint(policy::kGripX, policy::kGripY);
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().contains(grip))
            return wanted;
    return fallback;
}

QPoint rememberedPlace(QPoint designed) {
    const QVariant stored = userSettings().value(kPlaceKey);
    // A missing or unconvertible setting falls back to the designed place.
    if (!stored.canConvert<QPoint>() || !stored.isValid())
        return designed;
    return onAScreen(stored.toPoint(), designed);
}

QColor colourOf(uint32_t value, QColor fallback) {
    // Any bit of the top byte picks the fallback: 0x000000FF gives pure red, while 0x01000000
    // gives the fallback.
    if (value & 0xFF000000u)
        return fallback;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::vector<QImage> toImages(const GifPicture &picture) {
    std::vector<QImage> images;
    for (const GifFrame &f : picture.frames) {
        // This QImage only wraps the frame's words, read as 0xAARRGGBB in Format_ARGB32 at four
        // bytes a pixel, so only its copy may outlive `picture`.
        QImage image(reinterpret_cast<const uchar *>(f.argb.data()), picture.width, picture.height,
                     picture.width * 4, QImage::Format_ARGB32);
        images.push_back(image.copy()); // own the pixels
    }
    return images;
}

// Never consumes an event, so the watched widgets still handle their own presses and clicks.
bool WindowMover::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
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
        // Small jitters under the platform's drag distance, measured as a Manhattan length, leave
        // the window where it is.
        if (!moving_ && delta.manhattanLength() < QApplication::startDragDistance())
            break;
        if (!moving_) {
            moving_ = true;
            // The window manager moves it when it can; then the drag is its own.
            if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) {
                // Later moves of this press are ignored while the window manager drives the drag.
                pressed_ = false;
                break;
            }
        }
        // In the fallback drag, a press at (100,100) with the window at (50,50) and the pointer
        // now at (130,110) moves the window to (80,60).
        window_->move(windowAtPress_ + delta);
        break;
    }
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
    // Move events arrive even when no button is held.
    setMouseTracking(true);
}

void MainWindow::setBackground(uint32_t colour, QImage picture) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colourOf(colour, p.color(QPalette::Window)));
    setPalette(p);
    // The palette colour is filled before paintEvent, so the picture lies on top of it.
    setAutoFillBackground(true);
    picture_ = std::move(picture);
    update();
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
    // Auto-repeated Escapes, and any Escape while onEscape is unset, go on to the base handling.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && onEscape) {
        onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::paintEvent(QPaintEvent *) {
    if (!picture_.isNull()) {
        // One tiled fill, across the width from the top edge, unscaled.
        QPainter painter(this);
        // The brush tiles from the widget's origin, and capping the height at the picture's keeps
        // the fill to one row.
        painter.fillRect(QRect(0, 0, width(), std::min(height(), picture_.height())),
                         QBrush(picture_));
    }
    // For the start-up benchmark only.
    static const bool notePaint = std::getenv("ROZORAV_NOTE_FIRST_PAINT") != nullptr;
    // The environment is read only once, at the first paint.
    if (notePaint)
        firstPaint_.painted(this);
}

void MainWindow::resizeEvent(QResizeEvent *) {
    if (onResized)
        onResized(size());
    // A resize can put a button under a still pointer, or take it away.
    recheckButtons();
}

void MainWindow::closeEvent(QCloseEvent *) {
    // Maximised or minimised, the place to come back to is the normal one.
    QSettings settings = userSettings();
    // Synced at once, so the place is written before the program may end.
    settings.setValue(kPlaceKey, normalGeometry().topLeft());
    settings.sync();
    if (onClosed)
        onClosed();
}

void MainWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMaximized() && !maximised_) {
        maximised_ = true;
        // Taken only on entering the maximised state, so later state changes while maximised keep
        // the place from the normal geometry.
        placeBeforeMaximised_ = normalGeometry().topLeft();
    } else if (!isMaximized() && !isMinimized() && maximised_) {
        maximised_ = false;
        // Some window managers put a frameless window back at the corner.
        const QPoint place = onAScreen(placeBeforeMaximised_, pos());
        move(place);
        // Moves the window again after the pending events, in case the window manager places it
        // once more, unless its state has changed meanwhile.
        QTimer::singleShot(0, this, [this, place] {
            if (windowState() == Qt::WindowNoState)
                move(place);
        });
    }
    // Minimising and maximising also move the buttons under a still pointer.
    recheckButtons();
}

void MainWindow::recheckButtons() {
    // No meta-object of their own: findChildren would take any button for one.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        if (auto *graphic = dynamic_cast<GraphicButton *>(b))
            graphic->recheckPointer();
}

void LabelWidget::setColours(uint32_t back, uint32_t text) {
    // Unset colours follow the palette's window and window-text colours.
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
    if (hasFocus()) {
        painter.setPen(QPen(text_, 1, Qt::DotLine));
        // The focus frame is inset one pixel and drawn in the text colour.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void LabelWidget::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // Auto-repeat is ignored, so holding a key activates only once; other keys go to the base
    // handling.
    if (onActivated && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        onActivated();
        return;
    }
    QWidget::keyPressEvent(event);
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
    const QColor base = colourOf(back, p.color(QPalette::Base));
    p.setColor(QPalette::Base, base);
    // The text colour is checked against the final base colour, fallback included.
    p.setColor(QPalette::Text, readableOn(base, colourOf(text, p.color(QPalette::Text))));
    setPalette(p);
}

void EditWidget::setSecret(bool secret) {
    // eye_ exists exactly while the box is secret, so asking for the current state does nothing.
    if (secret == (eye_ != nullptr))
        return;
    if (!secret) {
        // Later: the eye may be the very widget whose event is being handled.
        eye_->hide();
        std::exchange(eye_, nullptr)->deleteLater();
        setEchoMode(QLineEdit::Normal);
        setTextMargins(0, 0, 0, 0);
        return;
    }
    setEchoMode(QLineEdit::Password);
    auto *eye = new EyeButton(this);
    eye->onShown = [this](bool shown) {
        setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    };
    eye_ = eye;
    // A right margin one height wide keeps the text from running under the square eye at the right
    // end.
    setTextMargins(0, 0, height(), 0);
    eye_->setGeometry(width() - height(), 0, height(), height());
    eye_->show(); // made after the box may already show
}

void EditWidget::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    if (eye_) {
        // Keeps the eye square and at the right end as the box changes size.
        setTextMargins(0, 0, height(), 0);
        eye_->setGeometry(width() - height(), 0, height(), height());
    }
}

GraphicButton::GraphicButton(QWidget *parent, QImage normal, QImage lit)
    : QAbstractButton(parent), normal_(std::move(normal)), lit_(std::move(lit)) {
    // The hover attribute makes enter and leave events arrive, and with no focus policy the
    // keyboard focus stays on the other controls.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void GraphicButton::enterEvent(QEnterEvent *) {
    pointerOver_ = true;
    update();
}

void GraphicButton::leaveEvent(QEvent *) {
    pointerOver_ = false;
    update();
}

void GraphicButton::recheckPointer() {
    // A hidden button counts as not under the pointer.
    const bool over = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (over != pointerOver_) {
        pointerOver_ = over;
        update();
    }
}

void GraphicButton::paintEvent(QPaintEvent *) {
    // The lit face is used only when the pointer is over the button or it is pressed, and only if
    // that face exists; otherwise the normal face is used. A null face draws nothing.
    const QImage &face = (pointerOver_ || isDown()) && !lit_.isNull() ? lit_ : normal_;
    if (face.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, face);
}

PictureBox::PictureBox(QWidget *parent, GifPicture picture, int mode)
    : QWidget(parent), frames_(toImages(picture)), mode_(mode) {
    for (const GifFrame &f : picture.frames)
        delaysMs_.push_back(std::max(policy::kShortestFrameMs, f.delayCentiseconds * 10));
    // A single frame needs no timer. A single-shot timer restarted for each frame lets every frame
    // keep its own delay.
    if (frames_.size() > 1) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
        timer_.start(delaysMs_[0]);
    }
}

void PictureBox::advance() {
    // Wraps from the last frame back to the first, so playback never stops.
    frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    update();
    timer_.start(delaysMs_[static_cast<size_t>(frame_)]);
}

void PictureBox::paintEvent(QPaintEvent *) {
    if (frames_.empty())
        return;
    const QImage &image = frames_[static_cast<size_t>(frame_)];
    QPainter painter(this);
    switch (mode_) {
    case 1:
        // Filtering would shift the thin frame pieces' colours by a level;
        // only the animated banner is smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, frames_.size() > 1);
        painter.drawImage(rect(), image);
        break;
    case 2:
        // Centred without scaling, so a picture larger than the box is cropped evenly on both
        // sides.
        painter.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
        break;
    default:
        painter.drawImage(0, 0, image);
        break;
    }
}

} // namespace kcore
