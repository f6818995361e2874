// The start-up benchmark's yardstick: a plain Qt Widgets window shaped like
// Rozorav's (440x303, frameless, a few labels, two edit boxes, the animated
// banner), built directly in code. bench/startup_time.sh compares the time to
// its first painted frame with build/bin/rozorav's.

#include "first_paint_probe.h"
#include "skin_pictures.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QWidget>

namespace {

// A frameless top-level window that draws nothing of its own; its frame is the palette background
// plus its children.
class BareWindow : public QWidget {
  public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

  protected:
    // Every paint event goes to the probe, and nothing else is painted here.
    void paintEvent(QPaintEvent *) override { firstPaint_.painted(this); }

  private:
    kcore::FirstPaintProbe firstPaint_;
};

// The fill colour needs setAutoFillBackground, since a QLabel otherwise leaves its background
// unpainted.
QLabel *actionLabel(QWidget *parent, const QString &caption, QRect geometry) {
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(187, 232, 234));
    label->setPalette(p);
    return label;
}

// Base is the role a QLineEdit fills its text area with, and Text is the colour of its text.
QLineEdit *editBox(QWidget *parent, const QString &text, QRect geometry, QColor textColour) {
    auto *edit = new QLineEdit(text, parent);
    edit->setGeometry(geometry);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(187, 232, 234));
    p.setColor(QPalette::Text, textColour);
    edit->setPalette(p);
    return edit;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);

    // The children below take &window as parent, so Qt deletes them with the window, which lives
    // on main's stack until exec returns.
    BareWindow window;
    window.setGeometry(50, 50, 440, 303);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(221, 255, 255));
    window.setPalette(p);

    auto *title = new QLabel(QStringLiteral("Rozorav"), &window);
    title->setGeometry(13, 6, 307, 16);
    actionLabel(&window, QStringLiteral("加密路径"), {48, 268, 80, 24});
    actionLabel(&window, QStringLiteral("解密路径"), {333, 266, 80, 24});
    editBox(&window, QString(), {4, 240, 432, 20}, Qt::white);
    editBox(&window, QStringLiteral("青岚竹影松风"), {144, 269, 176, 20}, Qt::red);

    const auto banner = rozorav::skin::picture(16);
    // fromRawData wraps the bytes without copying them, so the data behind banner must outlive
    // bannerBytes, bannerDevice and movie; all four last until main returns.
    QByteArray bannerBytes = QByteArray::fromRawData(reinterpret_cast<const char *>(banner.data()),
                                                     static_cast<qsizetype>(banner.size()));
    QBuffer bannerDevice(&bannerBytes);
    // The movie keeps reading from the device as it plays; locals are destroyed in reverse order,
    // so movie goes first, then the device, then the byte array.
    QMovie movie(&bannerDevice, "gif");
    auto *bannerBox = new QLabel(&window);
    bannerBox->setGeometry(4, 28, 433, 210);
    bannerBox->setScaledContents(true);
    bannerBox->setMovie(&movie);
    movie.start();

    window.show();
    return app.exec();
}
