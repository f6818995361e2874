#include "kernel/qt/background_job.h"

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

std::atomic<bool> running{false};

// What the worker reports, read by the window's thread on a timer.
struct Shared {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> ended{false};
};

void report(void *token, uint64_t done, uint64_t total) {
    auto *shared = static_cast<Shared *>(token);
    shared->done.store(done, std::memory_order_relaxed);
    shared->total.store(total, std::memory_order_relaxed);
}

// The thin bar along the window's bottom edge.
class ProgressStrip : public QWidget {
  public:
    static constexpr int kHeight = 4;
    explicit ProgressStrip(QWidget *window) : QWidget(window) {
        setObjectName(QStringLiteral("progressStrip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        place();
    }
    void place() {
        const QWidget *window = parentWidget();
        setGeometry(0, window->height() - kHeight, window->width(), kHeight);
        raise();
    }
    // The part done, 0 to 1; while the whole is unknown (the key derivation
    // reports nothing) a short piece runs along the strip, moved by `phase`.
    void setFraction(double fraction) { set(fraction, -1); }
    void setRunning(qint64 phase) { set(-1, phase); }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 60));
        const QColor done(0x2E, 0x9B, 0xFF);
        if (fraction_ >= 0) {
            p.fillRect(QRect(0, 0, static_cast<int>(width() * fraction_), height()), done);
            return;
        }
        const int piece = std::max(1, width() / 4);
        const int at = static_cast<int>(phase_ % (width() + piece)) - piece;
        p.fillRect(QRect(at, 0, piece, height()), done);
    }

  private:
    void set(double fraction, qint64 phase) {
        if (fraction != fraction_ || phase != phase_) {
            fraction_ = fraction;
            phase_ = phase;
            update();
        }
    }
    double fraction_ = 0;
    qint64 phase_ = -1;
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
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    QPointer<QWidget> target(window);
    ProgressStrip *strip = nullptr;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(40);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!target || clock.elapsed() < 500)
            return;
        const uint64_t total = shared.total.load(std::memory_order_relaxed);
        const uint64_t done = shared.done.load(std::memory_order_relaxed);
        if (!strip) {
            strip = new ProgressStrip(target);
            strip->show();
        }
        strip->place();
        if (total)
            strip->setFraction(std::min(1.0, double(done) / double(total)));
        else
            strip->setRunning(clock.elapsed() / 4); // about 250 pixels a second
    });
    tick.start();
    // A quit of the whole application also ends this loop early; the job
    // still has to end before its context goes away.
    while (!shared.ended.load())
        loop.exec();
    worker.join();
    tick.stop();
    if (target && strip)
        delete strip;
    QApplication::restoreOverrideCursor();
    running.store(false);
    return KC_OK;
}

} // namespace kcore
