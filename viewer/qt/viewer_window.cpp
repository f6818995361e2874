/*
 * Drives the viewer window. It asks for the password, opens the current file on a BackgroundJob,
 * shows the decoded picture or a message, and maps keys, the wheel and dragging onto Zoom.
 * showCurrent drops the old picture and starts a job. The job's ready callback emits opened on the
 * worker thread, and a queued connection runs showOpened on the window's thread, where the result
 * is taken. While a job is busy, showCurrent and navigation do nothing, since the worker reads the
 * shared ViewSession. closed_ drops a result that arrives after the window closed.
 */
#include "viewer/qt/viewer_window.h"

#include "viewer/core/viewer_texts.h"
#include "viewer/qt/password_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace rozorav::viewer {
namespace {

const QColor kBackground(32, 32, 32);
const QColor kText(230, 230, 230);

QString shown(const std::string &utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

ViewerWindow::ViewerWindow(ViewSession &session, PasswordAsker ask)
    : session_(session), ask_(std::move(ask)), job_([this] { emit opened(); }) {
    setObjectName("viewerWindow");
    // A PasswordAsker from the caller replaces the dialog. Without one, the real dialog is shown,
    // parented to this window.
    if (!ask_)
        ask_ = [this](bool again) { return PasswordDialog::ask(this, session_.language(), again); };
    connect(this, &ViewerWindow::opened, this, &ViewerWindow::showOpened, Qt::QueuedConnection);
    setWindowTitle(shown(viewerText(session_.language(), ViewerText::windowTitle)));
    setFocusPolicy(Qt::StrongFocus);
    resize(960, 720);
}

ViewerWindow::~ViewerWindow() = default;

bool ViewerWindow::takePassword(bool again) {
    // nullopt means cancelled; the session then keeps whatever password it had.
    std::optional<QByteArray> password = ask_(again);
    if (!password)
        return false;
    session_.setPassword(std::string_view(password->constData(), size_t(password->size())));
    // Once setPassword returns, the window's copy of the bytes is overwritten.
    wipeText(*password);
    return true;
}

void ViewerWindow::showCurrent() {
    // Repeated requests while a job runs start nothing, since start() needs a job that is not
    // busy. After closing, nothing starts at all.
    if (job_.busy() || closed_)
        return;
    picture_.reset(); // the last picture's pixels and bytes are wiped first
    setWindowTitle(shown(session_.title()));
    zoom_.fit();
    // With no password yet, the user is asked; cancelling closes the window, since no file can be
    // opened without one.
    if (!session_.hasPassword() && !takePassword(false)) {
        close();
        return;
    }
    startOpening();
}

void ViewerWindow::startOpening() {
    message_ = shown(viewerText(session_.language(), ViewerText::decrypting));
    setCursor(Qt::BusyCursor);
    update();
    // The decode bound is in device pixels: on a 2x screen, the initial 960x720 window asks for
    // 1920x1440.
    const QSize fitInto = size() * devicePixelRatio();
    // The worker reads session_ through this. showNext and showPrevious check busy() first, so the
    // session does not change while the job runs.
    job_.start([this, fitInto] {
        return openCurrent<DecodedPicture>(session_, [fitInto](jobs::SecretText bytes) {
            return std::make_unique<DecodedPicture>(std::move(bytes), fitInto);
        });
    });
}

void ViewerWindow::showOpened() {
    std::optional<Opened<DecodedPicture>> result = job_.take();
    // take() gives nullopt while no result waits. After the window closes, the taken result goes
    // out of scope here, and its DecodedPicture wipes its pixels and bytes.
    if (!result || closed_)
        return; // what the worker brought is wiped as it goes
    // A wrong password asks again with the "again" prompt. If that is cancelled, execution falls
    // through and the engine's message is shown in place of a picture.
    if (result->wrongPassword) {
        message_ = shown(result->message);
        if (takePassword(true)) {
            // Returning here keeps the busy cursor up while the new job runs.
            startOpening();
            return;
        }
    }
    unsetCursor();
    picture_ = std::move(result->picture);
    if (picture_) {
        message_.clear();
        // play() runs here, on the window's thread, where the decoded picture's buffer was moved;
        // a still picture stays as it is. Each new frame of an animation repaints the window.
        picture_->play();
        if (QMovie *movie = picture_->movie())
            connect(movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    } else {
        message_ = shown(result->message);
    }
    update();
}

void ViewerWindow::showNext() {
    if (job_.busy())
        return; // the worker reads the session
    session_.next();
    showCurrent();
}

void ViewerWindow::showPrevious() {
    if (job_.busy())
        return;
    session_.previous();
    showCurrent();
}

Extent ViewerWindow::pictureExtent() const {
    const QSize size = pictureSize();
    return {size.width(), size.height()};
}

Extent ViewerWindow::viewExtent() const {
    return {width(), height()};
}

double ViewerWindow::scale() const {
    return zoom_.scale(pictureExtent(), viewExtent());
}

void ViewerWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (showsPicture()) {
        const double s = scale();
        const Placement place = zoom_.place(pictureExtent(), viewExtent());
        const QRectF target(place.left, place.top, place.width, place.height);
        // Zoomed past what a reduced decoding holds: every pixel is needed now.
        if (picture_->reduced() &&
            place.width * devicePixelRatio() > picture_->frame().width() + 0.5)
            picture_->decodeFull();
        // At 1:1 the picture's pixels land on whole screen pixels, untouched.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, s < 1.0);
        // Only the position is rounded. At scale 1 the size is already the picture's own, so
        // nothing is resampled.
        painter.drawImage(s == 1.0 ? QRectF(target.topLeft().toPoint(), target.size()) : target,
                          picture_->frame());
        return;
    }
    // Without a picture, the message (decrypting, an engine error or no picture) is drawn with a
    // 20-pixel margin.
    painter.setPen(kText);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                     message_);
}

void ViewerWindow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        showNext();
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        showPrevious();
        break;
    case Qt::Key_Plus:
    // Key_Equal zooms in as well, since plus sits on the equals key with Shift on many layouts.
    case Qt::Key_Equal:
        zoom_.zoomIn(pictureExtent(), viewExtent());
        update();
        break;
    case Qt::Key_Minus:
        zoom_.zoomOut(pictureExtent(), viewExtent());
        update();
        break;
    // 1 shows one picture pixel per screen pixel; 0 or F goes back to fitting and recentres.
    case Qt::Key_1:
        zoom_.actualSize();
        update();
        break;
    case Qt::Key_0:
    case Qt::Key_F:
        zoom_.fit();
        update();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ViewerWindow::closeEvent(QCloseEvent *event) {
    closed_ = true; // a picture still being opened is dropped when it comes
    QWidget::closeEvent(event);
}

void ViewerWindow::mousePressEvent(QMouseEvent *event) {
    // Only the left button starts a drag; its position is where the next move is measured from.
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->position();
}

void ViewerWindow::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Each move drags by the distance since the last event, not since the press, so the pan
    // follows the pointer step by step.
    const QPointF moved = event->position() - dragFrom_;
    dragFrom_ = event->position();
    zoom_.drag(moved.x(), moved.y(), pictureExtent(), viewExtent());
    update();
}

void ViewerWindow::wheelEvent(QWheelEvent *event) {
    // Only the sign of the vertical delta counts: each wheel event is one step, whatever its size.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        zoom_.zoomIn(pictureExtent(), viewExtent());
    else if (delta < 0)
        zoom_.zoomOut(pictureExtent(), viewExtent());
    update();
    event->accept();
}

} // namespace rozorav::viewer
