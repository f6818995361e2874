// The kinds of control the window is built from, and the window itself.
#pragma once

#include "kernel/core/gif_frames.h"
#include "kernel/qt/first_paint_probe.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace kcore {

// Moves a frameless window when the user drags one of the widgets it watches.
class WindowMover : public QObject {
  public:
    explicit WindowMover(QWidget *window) : QObject(window), window_(window) {}
    void watch(QWidget *w) { w->installEventFilter(this); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *window_;
    QPoint pressGlobal_;
    QPoint windowAtPress_;
    bool pressed_ = false;
    bool moving_ = false;
};

// The main window: no system frame; its background colour under its
// background picture, repeated across the width from the top edge, unscaled.
// Back from maximised it stands where it stood before; closed, it leaves its
// place in the user's settings for the next start (see rememberedPlace).
class MainWindow : public QWidget {
  public:
    MainWindow();
    void setBackground(uint32_t colour, QImage picture);
    std::function<void(QSize)> onResized;
    std::function<void()> onClosed;
    // Escape reached the window (no dialog or message is open, and no control
    // took it); the window itself stays open.
    std::function<void()> onEscape;

  protected:
    void keyPressEvent(QKeyEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void changeEvent(QEvent *) override;

  private:
    void recheckButtons();
    QImage picture_;
    QPoint placeBeforeMaximised_;
    bool maximised_ = false;
    FirstPaintProbe firstPaint_; // used with ROZORAV_NOTE_FIRST_PAINT set
};

// Where the window was last closed, when a screen still shows that place;
// otherwise `designed`.
QPoint rememberedPlace(QPoint designed);

// `wanted` when a screen shows the window's title bar there, else `fallback`.
QPoint onAScreen(QPoint wanted, QPoint fallback);

// A label: a caption centred on its own background colour. When it takes the
// keyboard focus it shows a dotted frame, and Enter or Space runs onActivated.
class LabelWidget : public QWidget {
  public:
    explicit LabelWidget(QWidget *parent) : QWidget(parent) {}
    void setCaption(const QString &c) {
        caption_ = c;
        update();
    }
    void setColours(uint32_t back, uint32_t text);
    void setBackColour(uint32_t back);
    std::function<void()> onActivated;

  protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

  private:
    QString caption_;
    QColor back_;
    QColor text_;
};

// A text drawn over whatever its parent shows.
class TransparentLabel : public QWidget {
  public:
    explicit TransparentLabel(QWidget *parent) : QWidget(parent) {}
    void setText(const QString &t, uint32_t colour);

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    QString text_;
    QColor colour_;
};

// `text` when it reads against `back` (at least 4.5 to 1), else the nearest
// darker shade of it that does (a lighter one on a dark background).
QColor readableOn(const QColor &back, const QColor &text);

// A one-line edit box in its two colours; its text in readableOn(back, text).
class EditWidget : public QLineEdit {
  public:
    explicit EditWidget(QWidget *parent) : QLineEdit(parent) {}
    void setColours(uint32_t back, uint32_t text);
    // Secret: the content hides behind dots, with an eye at the right end
    // that shows it while held (and hides it at the release) and, clicked,
    // until clicked again (see eye_rule.h). Not secret: shown, no eye.
    void setSecret(bool secret);
    QAbstractButton *eye() const { return eye_; }

  protected:
    void resizeEvent(QResizeEvent *) override;

  private:
    QAbstractButton *eye_ = nullptr;
};

// A button drawn from pictures: its lit face while the pointer is over it or
// while it is pressed, its normal face otherwise.
class GraphicButton : public QAbstractButton {
  public:
    GraphicButton(QWidget *parent, QImage normal, QImage lit);
    // The window moved or resized under a still pointer, which brings no
    // leave event: asks where the pointer is now.
    void recheckPointer();

  protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

  private:
    QImage normal_;
    QImage lit_;
    bool pointerOver_ = false;
};

// Shows one picture: at the top-left corner unscaled (mode 0), stretched to
// the box (1) or centred (2). A picture with several frames plays for ever.
class PictureBox : public QWidget {
  public:
    PictureBox(QWidget *parent, GifPicture picture, int mode);
    int frameIndex() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent *) override;

  private:
    void advance();
    std::vector<QImage> frames_;
    std::vector<int> delaysMs_;
    int mode_;
    int frame_ = 0;
    QTimer timer_;
};

// Frames as images, ready to paint.
std::vector<QImage> toImages(const GifPicture &picture);

// 0x00BBGGRR to a colour; the default colour gives `fallback`.
QColor colourOf(uint32_t value, QColor fallback);

} // namespace kcore
