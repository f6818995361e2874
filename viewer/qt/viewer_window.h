// The viewer's window: the current protected file's picture, fitted or zoomed,
// or a message saying why there is none. Keys: Right/Page Down next,
// Left/Page Up previous, + and - (and the wheel) zoom, 1 one to one, 0 or F
// fit, Escape closes; dragging moves a picture larger than the window.
//
// The key derivation, the restore and the decoding run on a worker's thread
// while the window says so and stays responsive; going to another file is
// ignored meanwhile, and closing drops what the worker brings.
#pragma once

#include "viewer/core/open_worker.h"
#include "viewer/core/opening.h"
#include "viewer/core/view_session.h"
#include "viewer/core/zoom.h"
#include "viewer/qt/decoded_picture.h"

#include <QByteArray>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace rozorav::viewer {

class ViewerWindow : public QWidget {
    Q_OBJECT
  public:
    // Asks for the password as UTF-8 (`again`: the last one did not fit);
    // nullopt when the user gives up. The window wipes what it is given.
    using PasswordAsker = std::function<std::optional<QByteArray>(bool again)>;

    // `ask` defaults to the password dialog; tests answer through it.
    explicit ViewerWindow(ViewSession &session, PasswordAsker ask = {});
    ~ViewerWindow() override;

    // Starts restoring and decoding the current file, asking for the
    // password first when none fits yet; the picture shows when the worker is
    // done. Closes the window when the first password is refused (cancelled).
    // Does nothing while a file is being opened.
    void showCurrent();
    void showNext();
    void showPrevious();

    // What the window shows, for tests.
    bool showsPicture() const { return picture_ && picture_->isPicture(); }
    bool showsAnimation() const { return showsPicture() && picture_->movie() != nullptr; }
    QSize pictureSize() const { return showsPicture() ? picture_->size() : QSize(); }
    // How many pixels the picture was decoded with (fewer than its own while
    // it is fitted, for a JPEG larger than the window).
    QSize decodedSize() const { return showsPicture() ? picture_->frame().size() : QSize(); }
    double scale() const;
    // Where the picture lands in the window.
    Placement placement() const { return zoom_.place(pictureExtent(), viewExtent()); }
    const QString &message() const { return message_; }
    // True while a file is being opened on the worker's thread.
    bool busy() const { return job_.busy(); }

  signals:
    // From the worker's thread: its result waits (connected queued).
    void opened();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void startOpening();
    void showOpened();
    bool takePassword(bool again);
    Extent pictureExtent() const;
    Extent viewExtent() const;

    ViewSession &session_;
    PasswordAsker ask_;
    std::unique_ptr<DecodedPicture> picture_;
    Zoom zoom_;
    QString message_;
    QPointF dragFrom_;
    bool closed_ = false;
    // Last: it goes first, waiting for a worker that still uses the session.
    BackgroundJob<Opened<DecodedPicture>> job_;
};

} // namespace rozorav::viewer
