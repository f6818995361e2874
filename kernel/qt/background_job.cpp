/*
 * Runs a job on a worker thread while the window's thread keeps running a nested event loop. The
 * worker reports progress into a Shared block through report. A timer on the window's thread reads
 * that block and, after a delay, shows and updates a ProgressStrip. The worker ends by setting
 * `ended` and queueing a quit of the loop; runJob then joins it, removes the strip and the busy
 * cursor, and clears the running flag.
 */
#include "kernel/qt/background_job.h"
#include "kernel/core/window_policy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>

namespace kcore {
namespace {

namespace stripRule = policy::progress_strip;

// Set for the whole of runJob and read by jobRunning.
std::atomic<bool> running{false};

QColor colourOf(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// What the worker reports, read by the window's thread on a timer.
struct Shared {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> ended{false};
};

// The progress callback handed to the job, whose `token` is the Shared of that runJob call.
// Relaxed stores suffice because the values only drive the strip's drawing.
void report(void *token, uint64_t done, uint64_t total) {
    auto *shared = static_cast<Shared *>(token);
    shared->done.store(done, std::memory_order_relaxed);
    shared->total.store(total, std::memory_order_relaxed);
}

// The thin bar along the window's bottom edge.
class ProgressStrip : public QWidget {
  public:
    explicit ProgressStrip(QWidget *window) : QWidget(window) {
        setObjectName(QStringLiteral("progressStrip"));
        // Clicks pass through the strip to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        place();
    }
    // Spans the window's full width at its bottom edge and stays above the sibling controls; it is
    // called on every tick, so it follows resizes.
    void place() {
        const QWidget *window = parentWidget();
        setGeometry(0, window->height() - stripRule::kHeight, window->width(), stripRule::kHeight);
        raise();
    }
    // The part done, 0 to 1; while the whole is unknown (the key derivation
    // reports nothing) a short piece runs along the strip, `elapsedMs` after
    // the job began.
    void setFraction(double fraction) { set(fraction, -1); }
    void setRunning(qint64 elapsedMs) { set(-1, elapsedMs); }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), colourOf(stripRule::kTrackColour));
        const QColor done = colourOf(stripRule::kDoneColour);
        if (fraction_ >= 0) {
            // A strip 400 pixels wide at fraction 0.25 fills its first 100 pixels.
            p.fillRect(QRect(0, 0, static_cast<int>(width() * fraction_), height()), done);
            return;
        }
        p.fillRect(QRect(stripRule::runningPieceLeft(elapsedMs_, width()), 0,
                         stripRule::runningPieceWidth(width()), height()),
                   done);
    }

  private:
    // Each setter passes -1 for the other value, so paintEvent tells the two modes apart by the
    // sign of fraction_. A repaint is requested only when something changed.
    void set(double fraction, qint64 elapsedMs) {
        if (fraction != fraction_ || elapsedMs != elapsedMs_) {
            fraction_ = fraction;
            elapsedMs_ = elapsedMs;
            update();
        }
    }
    double fraction_ = 0;
    qint64 elapsedMs_ = -1;
};

} // namespace

bool jobRunning() {
    return running.load();
}

int32_t runJob(QWidget *window, kc_job job, void *context) {
    Shared shared;
    running.store(true);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    std::thread worker([&] {
        job(context, &report, &shared);
        shared.ended.store(true);
        // The quit is queued into the loop's thread, so it still arrives when it is posted before
        // exec starts.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    // Becomes null once the window is destroyed, which stops the strip from being made or placed;
    // a null window never gets a strip.
    QPointer<QWidget> target(window);
    ProgressStrip *strip = nullptr;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(stripRule::kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!target || clock.elapsed() < stripRule::kDelayMs)
            return;
        const uint64_t total = shared.total.load(std::memory_order_relaxed);
        const uint64_t done = shared.done.load(std::memory_order_relaxed);
        if (!strip) {
            strip = new ProgressStrip(target);
            strip->show();
        }
        strip->place();
        // A total of zero means the progress is unknown. Done beyond total is capped at a full
        // strip, and 3 done of 4 fills three quarters.
        if (total)
            strip->setFraction(std::min(1.0, double(done) / double(total)));
        else
            strip->setRunning(clock.elapsed());
    });
    tick.start();
    // A quit of the whole application also ends this loop early; the job
    // still has to end before its context goes away.
    while (!shared.ended.load())
        loop.exec();
    worker.join();
    tick.stop();
    // When the window is already gone, the strip went with it as its child.
    if (target && strip)
        delete strip;
    QApplication::restoreOverrideCursor();
    running.store(false);
    return KC_OK;
}

} // namespace kcore
