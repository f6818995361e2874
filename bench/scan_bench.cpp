// Separator search throughput: the scanner against glibc memmem (called again
// after each hit, so both count overlapping occurrences) over buffers in memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "protected_format.h"
#include "separator_scan.h"

namespace {

using namespace rozorav::protect;

constexpr size_t kBufferSize = 64 << 20;

// GBK bytes of the preset password 青岚竹影松风.
const std::string kSeparator = separatorBytes("\xC7\xE0\xE1\xB0\xD6\xF1\xD3\xB0\xCB\xC9\xB7\xE7");

// A password that is the marker itself: its separator is the marker three
// times, and in a run of markers it occurs, overlapping, at every ninth byte.
const std::string kMarkerSeparator = separatorBytes(marker);

std::vector<uint8_t> randomBytes() {
    std::mt19937_64 rng(1);
    std::vector<uint8_t> buffer(kBufferSize);
    for (auto &b : buffer)
        b = static_cast<uint8_t>(rng());
    return buffer;
}

// Random fragments of the separator glued together: every byte is a separator
// byte and partial matches start everywhere, the hard case for a skip search.
std::vector<uint8_t> fragmentBytes() {
    std::mt19937_64 rng(2);
    std::vector<uint8_t> buffer;
    buffer.reserve(kBufferSize + kSeparator.size());
    while (buffer.size() < kBufferSize) {
        const size_t start = rng() % kSeparator.size();
        const size_t length = 1 + rng() % (kSeparator.size() - start);
        buffer.insert(buffer.end(), kSeparator.begin() + static_cast<ptrdiff_t>(start),
                      kSeparator.begin() + static_cast<ptrdiff_t>(start + length));
    }
    buffer.resize(kBufferSize);
    return buffer;
}

// The separator with its last password byte changed, repeated: every copy is a
// candidate that fails only near its end.
std::vector<uint8_t> nearMissBytes() {
    std::string nearMiss = kSeparator;
    nearMiss[nearMiss.size() - 10] ^= 1;
    std::vector<uint8_t> buffer;
    buffer.reserve(kBufferSize + nearMiss.size());
    while (buffer.size() < kBufferSize)
        buffer.insert(buffer.end(), nearMiss.begin(), nearMiss.end());
    buffer.resize(kBufferSize);
    return buffer;
}

std::vector<uint8_t> markerRun() {
    std::vector<uint8_t> buffer;
    buffer.reserve(kBufferSize + marker.size());
    while (buffer.size() < kBufferSize)
        buffer.insert(buffer.end(), marker.begin(), marker.end());
    buffer.resize(kBufferSize);
    return buffer;
}

enum Kind { kRandom, kFragments, kNearMiss, kMarkerRun };

std::span<const uint8_t> input(const benchmark::State &state) {
    static const std::vector<uint8_t> random = randomBytes();
    static const std::vector<uint8_t> fragments = fragmentBytes();
    static const std::vector<uint8_t> nearMiss = nearMissBytes();
    static const std::vector<uint8_t> markers = markerRun();
    const std::vector<uint8_t> *all[] = {&random, &fragments, &nearMiss, &markers};
    return std::span(*all[state.range(0)]).first(static_cast<size_t>(state.range(1)));
}

std::span<const uint8_t> needle(const benchmark::State &state) {
    const std::string &separator = state.range(0) == kMarkerRun ? kMarkerSeparator : kSeparator;
    return {reinterpret_cast<const uint8_t *>(separator.data()), separator.size()};
}

const char *kindName(const benchmark::State &state) {
    const char *names[] = {"random", "fragments", "near_miss", "marker_run"};
    return names[state.range(0)];
}

void BM_Scanner(benchmark::State &state) {
    const auto buffer = input(state);
    const auto separator = needle(state);
    size_t found = 0;
    for (auto _ : state) {
        found = findOccurrences(buffer, separator).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kindName(state));
    state.counters["found"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

void BM_Memmem(benchmark::State &state) {
    const auto buffer = input(state);
    const auto separator = needle(state);
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const uint8_t *at = buffer.data();
        const uint8_t *end = buffer.data() + buffer.size();
        while (const void *hit =
                   memmem(at, static_cast<size_t>(end - at), separator.data(), separator.size())) {
            ++found;
            at = static_cast<const uint8_t *>(hit) + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kindName(state));
    state.counters["found"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

// The scanner fed in 1 MiB chunks, as the command-line tool reads a file.
void BM_RestoreScannerChunked(benchmark::State &state) {
    const auto buffer = input(state);
    constexpr size_t kChunk = 1 << 20;
    for (auto _ : state) {
        SeparatorScanner scanner(needle(state));
        for (size_t at = 0; at < buffer.size(); at += kChunk)
            scanner.feed(buffer.subspan(at, std::min(kChunk, buffer.size() - at)));
        benchmark::DoNotOptimize(scanner.occurrences().size());
    }
    state.SetLabel(kindName(state));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

// Arguments: input kind, buffer size.
void inputs(benchmark::internal::Benchmark *b) {
    for (int kind = kRandom; kind <= kMarkerRun; ++kind)
        for (int64_t size : {int64_t(1) << 20, int64_t(64) << 20})
            b->Args({kind, size});
}

BENCHMARK(BM_Scanner)->Apply(inputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memmem)->Apply(inputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreScannerChunked)->Apply(inputs)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
