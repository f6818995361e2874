// rozorav-view on a 10 MB JPEG: the key derivation alone; opening the first
// file of a batch (derivation, restore into memory, decoding, as the viewer's
// worker does it) at the size that fits the window and at full size; and the
// next file of the same batch, its key kept; and, to tell where the time of
// the latter goes, its restore alone and its decoding alone. Each case also
// gives the peak
// resident memory above what the program held before it (VmHWM, reset through
// /proc/self/clear_refs) and the decoded picture's size.
//
// The pictures are made in the set-up: noise (which JPEG cannot squeeze, so a
// 10 MB file has a photo's pixel count) from a fixed seed, written by Qt's
// JPEG writer at quality 92, and protected together with the real costs.
#include "viewer/core/file_list.h"
#include "viewer/core/opening.h"
#include "viewer/core/view_session.h"
#include "viewer/qt/decoded_picture.h"

#include "file_job.h"
#include "job_files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using namespace rozorav::viewer;
using rozorav::Language;

constexpr char kPassword[] = "viewer bench password";
constexpr int kWidth = 3840, kHeight = 2700; // about 10 MB of noise at quality 92
const QSize kWindow(960, 720);
constexpr double kMiB = 1024.0 * 1024.0;

// A noisy picture from `seed`, as a JPEG.
QByteArray noisyJpeg(uint32_t seed) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    uint32_t state = seed | 1;
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13; // xorshift32
            state ^= state >> 17;
            state ^= state << 5;
            row[x] = 0xFF000000u | (state & 0xFFFFFFu);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(image))
        std::abort();
    return bytes;
}

// Two such JPEGs protected together (one salt) in a folder of their own,
// removed at exit.
struct Batch {
    fs::path folder;
    std::vector<std::string> files;
    size_t jpegBytes = 0;

    Batch() {
        folder = fs::temp_directory_path() / ("rozorav-viewer-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        strong::Keyring ring(kPassword);
        rozorav::jobs::NoProgress progress;
        rozorav::jobs::FileRun run({}, ring, kPassword, progress);
        for (uint32_t seed : {1u, 2u}) {
            const QByteArray jpeg = noisyJpeg(seed);
            jpegBytes = size_t(jpeg.size());
            const fs::path picture = folder / ("photo" + std::to_string(seed) + ".jpg");
            std::ofstream(picture, std::ios::binary).write(jpeg.constData(), jpeg.size());
            rozorav::jobs::InputFile input(Language::english, picture.string());
            files.push_back((folder / ("photo" + std::to_string(seed) + ".rzv")).string());
            run.protectTo(input, files.back());
            fs::remove(picture);
        }
    }
    ~Batch() { fs::remove_all(folder); }
};

const Batch &batch() {
    static const Batch made;
    return made;
}

// Reading /proc/self/status, in MiB.
double statusMiB(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(field) + 1, nullptr) / 1024.0;
    return 0;
}

// Starts a new peak (VmHWM) at what is resident now, and returns that.
double restartPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMiB("VmRSS");
}

auto decoder(QSize fitInto) {
    return [fitInto](rozorav::jobs::SecretText bytes) {
        return std::make_unique<DecodedPicture>(std::move(bytes), fitInto);
    };
}

// Notes what one opening came to: its peak above `before`, and its picture.
void note(benchmark::State &state, const Opened<DecodedPicture> &opened, double before,
          double &peak) {
    if (!opened.picture) {
        state.SkipWithError(opened.message.c_str());
        return;
    }
    peak = std::max(peak, statusMiB("VmHWM") - before);
    state.counters["decoded_MiB"] = double(opened.picture->frame().sizeInBytes()) / kMiB;
}

void derivation(benchmark::State &state) {
    const strong::Salt salt{};
    double peak = 0;
    for (auto _ : state) {
        strong::Keyring ring(kPassword); // a new one each time: nothing kept
        const double before = restartPeak();
        std::span<const uint8_t> key;
        if (ring.keyFor(salt, strong::fixedKdfParams, &key) != strong::Error::None)
            state.SkipWithError("derivation failed");
        benchmark::DoNotOptimize(key.data());
        peak = std::max(peak, statusMiB("VmHWM") - before);
    }
    state.counters["peak_MiB"] = peak;
}

// The first file of the batch, with a new password: its key is derived.
void openFirst(benchmark::State &state) {
    const Batch &files = batch();
    const QSize fitInto = state.range(0) ? kWindow : QSize();
    state.counters["jpeg_MB"] = double(files.jpegBytes) / 1e6;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ViewSession session({files.files, 0}, Language::english);
        session.setPassword(kPassword);
        const double before = restartPeak();
        state.ResumeTiming();
        Opened<DecodedPicture> opened = openCurrent<DecodedPicture>(session, decoder(fitInto));
        state.PauseTiming();
        note(state, opened, before, peak);
        opened = {}; // wiped
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
}

// The other file of the same batch, each in turn: the key is kept.
void openNext(benchmark::State &state) {
    const Batch &files = batch();
    const QSize fitInto = state.range(0) ? kWindow : QSize();
    ViewSession session({files.files, 0}, Language::english);
    session.setPassword(kPassword);
    if (!openCurrent<DecodedPicture>(session, decoder(fitInto)).picture)
        state.SkipWithError("the first file does not open");
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.next();
        const double before = restartPeak();
        state.ResumeTiming();
        Opened<DecodedPicture> opened = openCurrent<DecodedPicture>(session, decoder(fitInto));
        state.PauseTiming();
        note(state, opened, before, peak);
        opened = {};
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
}

// The next file's restore alone, the key kept.
void restoreNext(benchmark::State &state) {
    const Batch &files = batch();
    ViewSession session({files.files, 0}, Language::english);
    session.setPassword(kPassword);
    session.restoreCurrent(); // the key, derived once
    for (auto _ : state) {
        session.next();
        rozorav::jobs::SecretText bytes = session.restoreCurrent();
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The decoding alone, from restored bytes in memory.
void decode(benchmark::State &state) {
    const Batch &files = batch();
    ViewSession session({files.files, 0}, Language::english);
    session.setPassword(kPassword);
    const rozorav::jobs::SecretText restored = session.restoreCurrent();
    const QSize fitInto = state.range(0) ? kWindow : QSize();
    for (auto _ : state) {
        state.PauseTiming();
        rozorav::jobs::SecretText bytes;
        bytes.append(restored.view());
        state.ResumeTiming();
        DecodedPicture picture(std::move(bytes), fitInto);
        if (!picture.isPicture())
            state.SkipWithError("no picture");
    }
}

} // namespace

// Arg: 1 decodes at the size that fits a 960 x 720 window (what the viewer
// shows first), 0 at full size.
BENCHMARK(derivation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openFirst)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openNext)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(restoreNext)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv); // Qt's image plugins
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
