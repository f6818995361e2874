// Strong-format payload throughput: sealing and opening 64 MiB of chunks in
// memory under a fixed payload key, on 1 and 2 threads. The sink only counts,
// so the figure is the AEAD and the batching, not the copy into a vector.
#include <benchmark/benchmark.h>

#include <vector>

#include "strong/chunk_stream.h"

namespace {

using namespace rozorav::protect::strong;

constexpr size_t kPayloadSize = 64 << 20;
// A fixed 32-byte key: every run seals and opens under the same key, so only the chunk work is
// timed.
const std::vector<uint8_t> kKey(32, 0x42);

// The benchmark argument becomes the thread count; every other ChunkOptions field keeps its
// default.
ChunkOptions onThreads(int64_t threads) {
    ChunkOptions options;
    options.threads = unsigned(threads);
    return options;
}

// Keeps only a running byte count and always reports success, so the timed loop grows no vector.
class CountingSink : public ByteSink {
  public:
    bool write(std::span<const uint8_t> bytes) override {
        written += bytes.size();
        return true;
    }
    size_t written = 0;
};

// Keeps every byte; used only in openPayload's set-up, to hold the sealed stream that the loop
// then opens.
class CollectingSink : public ByteSink {
  public:
    bool write(std::span<const uint8_t> bytes) override {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::vector<uint8_t> out;
};

void sealPayload(benchmark::State &state) {
    const std::vector<uint8_t> payload(kPayloadSize, 0xA5);
    const ChunkOptions options = onThreads(state.range(0));
    for (auto _ : state) {
        // A fresh source and sink in each iteration, so every pass reads from the first byte and
        // counts from zero.
        MemorySource source(payload);
        CountingSink sink;
        if (sealChunks(kKey, {}, source, sink, options) != Error::None)
            state.SkipWithError("seal failed");
        benchmark::DoNotOptimize(sink.written);
    }
    // The plaintext size is counted for both seal and open, so the two rates are on the same
    // measure.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

void openPayload(benchmark::State &state) {
    const std::vector<uint8_t> payload(kPayloadSize, 0xA5);
    CollectingSink sealed;
    MemorySource plain(payload);
    // Sealed once, outside the timed loop, on two threads; a failed seal here shows up below as
    // "open failed".
    sealChunks(kKey, {}, plain, sealed, onThreads(2));
    const ChunkOptions options = onThreads(state.range(0));
    for (auto _ : state) {
        MemorySource source(sealed.out);
        CountingSink sink;
        if (openChunks(kKey, source, sink, options) != Error::None)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(sink.written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

} // namespace

// Real time is reported because, with worker threads, the main thread's CPU time alone would not
// show the work done.
BENCHMARK(sealPayload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openPayload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
