/*
 * Turns a plaintext stream into ChaCha20-Poly1305 chunks and back, one batch at a time. Each batch
 * buffer has one spare byte beyond its capacity: when a read fills that byte, the stream goes on;
 * otherwise the batch is the final one. The chunks of a batch are sealed or opened in parallel by
 * spread(), then written in order. The chunk counter carries from one batch to the next, and the
 * spare byte becomes the first byte of the next batch. openChunks checks every chunk of a batch
 * before it writes any of that batch's plaintext.
 */
#include "chunk_stream.h"

#include "secret.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <sodium.h>
#include <system_error>
#include <thread>
#include <vector>

namespace rozorav::protect::strong {

namespace {

// 16, the Poly1305 tag added to each chunk.
constexpr size_t tagSize = sealedChunkSize - chunkSize;
using Nonce = std::array<uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES>;

// Example: counter 258 gives bytes 02 01 00 00 00 00 00 00, then 00 00 00, then the flag. The flag
// is bound into the nonce, so a chunk sealed as not last fails to open as last; this is how a
// stream cut at a chunk boundary is caught.
Nonce chunkNonce(uint64_t counter, bool last) {
    Nonce nonce{};
    for (int i = 0; i < 8; ++i)
        nonce[i] = uint8_t(counter >> (8 * i));
    nonce[11] = last ? 1 : 0;
    return nonce;
}

// Writes length + 16 bytes to 'sealed', with no associated data.
void sealChunk(std::span<const uint8_t> key, const uint8_t *plain, size_t length, uint64_t counter,
               bool last, uint8_t *sealed) {
    const Nonce nonce = chunkNonce(counter, last);
    crypto_aead_chacha20poly1305_ietf_encrypt(sealed, nullptr, plain, length, nullptr, 0, nullptr,
                                              nonce.data(), key.data());
}

bool openChunk(std::span<const uint8_t> key, const uint8_t *sealed, size_t length, uint64_t counter,
               bool last, uint8_t *plain) {
    const Nonce nonce = chunkNonce(counter, last);
    // The length test runs first, so a final fragment shorter than a tag is rejected without
    // calling decrypt.
    return length >= tagSize &&
           crypto_aead_chacha20poly1305_ietf_decrypt(plain, nullptr, nullptr, sealed, length,
                                                     nullptr, 0, nonce.data(), key.data()) == 0;
}

// Runs work(first, end) over [0, count) cut into 'threads' contiguous parts,
// the last part on the calling thread. Falls back to fewer threads when one
// cannot be started.
template <typename Work> void spread(size_t count, unsigned threads, const Work &work) {
    // Example: count 3 with 8 threads gives 3 threads, so no part is empty. Count 0 gives 1
    // thread.
    threads = unsigned(std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1)));
    std::vector<std::thread> helpers;
    size_t done = 0;
    for (unsigned t = 0; t + 1 < threads; ++t) {
        // Example: count 10 with 3 threads gives the parts [0,3) and [3,6) to helpers and [6,10)
        // to the caller.
        const size_t end = count * (t + 1) / threads;
        try {
            // 'done' and 'end' are copied because the loop changes them. 'work' is taken by
            // reference and outlives every helper, since all helpers are joined below.
            helpers.emplace_back([&work, done, end] { work(done, end); });
            done = end;
        } catch (const std::system_error &) {
            // 'done' moves on only after a helper has started, so the range left over is run by
            // the caller and nothing is skipped.
            break; // the rest runs here
        }
    }
    work(done, count);
    for (std::thread &helper : helpers)
        helper.join();
}

// nothrow new gives null on failure, and callers turn null into OutOfMemory instead of letting an
// exception escape.
std::unique_ptr<uint8_t[]> allocate(size_t size) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// How many chunks hold 'length' bytes cut into pieces of 'piece'; at least one.
size_t piecesOf(size_t length, size_t piece) {
    // Example: 0 bytes gives 1 chunk, so an empty stream still gets an empty last chunk. 65537
    // bytes gives 2 chunks.
    return std::max<size_t>(1, (length + piece - 1) / piece);
}

} // namespace

std::optional<size_t> readFully(ByteSource &source, std::span<uint8_t> into) {
    size_t got = 0;
    while (got < into.size()) {
        const std::optional<size_t> n = source.read(into.subspan(got));
        // A source that claims more bytes than it was given room for is treated as a failed read.
        if (!n || *n > into.size() - got)
            return std::nullopt;
        if (*n == 0)
            break;
        got += *n;
    }
    return got;
}

Error sealChunks(std::span<const uint8_t> payloadKey, std::span<const uint8_t> prefix,
                 ByteSource &source, ByteSink &sink, const ChunkOptions &options) {
    // Before sodium_init, libsodium runs its slow portable code.
    if (!sodiumReady())
        return Error::CryptoUnavailable;
    // The defaults give 2 * 32 = 64 chunks, so 4 MiB of plaintext per batch.
    const size_t batch =
        std::max(1u, options.threads) * std::max<size_t>(1, options.chunksPerThread);
    const size_t plainCapacity = batch * chunkSize;
    // One byte beyond a batch tells whether the batch ends the stream.
    const auto plain = allocate(plainCapacity + 1);
    const auto sealed = allocate(batch * sealedChunkSize);
    // A prefix longer than one batch is refused with OutOfMemory.
    if (!plain || !sealed || prefix.size() > plainCapacity)
        return Error::OutOfMemory;
    // The prefix becomes the first plaintext of chunk 0, ahead of the source's bytes.
    std::copy(prefix.begin(), prefix.end(), plain.get());
    size_t held = prefix.size();
    uint64_t counter = 0;
    // Counts only the source's bytes, not the prefix, for progress.
    uint64_t read = 0;
    const std::optional<uint64_t> total = source.size();
    for (;;) {
        const std::optional<size_t> got =
            readFully(source, {plain.get() + held, plainCapacity + 1 - held});
        if (!got)
            return Error::ReadFailed;
        read += *got;
        held += *got;
        // Trace with capacity C: a stream of exactly C bytes gives held = C, so this batch is the
        // final one. A stream of 2C bytes gives C + 1, then the carried byte plus C - 1. A final
        // chunk is therefore empty only when the whole stream is empty.
        const bool end = held <= plainCapacity;
        const size_t length = end ? held : plainCapacity;
        const size_t chunks = piecesOf(length, chunkSize);
        // Only the last chunk of the final batch gets the last flag. Every chunk's nonce counter
        // is its index in the whole stream.
        spread(chunks, options.threads, [&](size_t first, size_t stop) {
            for (size_t i = first; i < stop; ++i) {
                const size_t at = i * chunkSize;
                sealChunk(payloadKey, plain.get() + at, std::min(chunkSize, length - at),
                          counter + i, end && i + 1 == chunks, sealed.get() + i * sealedChunkSize);
            }
        });
        // Example: a final batch of 100000 bytes is 2 chunks, so 100032 bytes are written.
        if (!sink.write({sealed.get(), length + chunks * tagSize}))
            return Error::WriteFailed;
        counter += chunks;
        if (options.progress)
            options.progress(read, total);
        if (end)
            return Error::None;
        // The spare byte read past this batch opens the next one.
        plain[0] = plain[plainCapacity];
        held = 1;
    }
}

Error openChunks(std::span<const uint8_t> payloadKey, ByteSource &source, ByteSink &sink,
                 const ChunkOptions &options, uint64_t alreadyRead) {
    if (!sodiumReady())
        return Error::CryptoUnavailable;
    const size_t batch =
        std::max(1u, options.threads) * std::max<size_t>(1, options.chunksPerThread);
    const size_t sealedCapacity = batch * sealedChunkSize;
    const auto sealed = allocate(sealedCapacity + 1);
    const auto plain = allocate(batch * chunkSize);
    if (!sealed || !plain)
        return Error::OutOfMemory;
    // uint8_t elements, not vector<bool>, so that threads writing different indexes touch separate
    // bytes.
    std::vector<uint8_t> opened(batch);
    size_t held = 0;
    uint64_t counter = 0;
    // Starts at the bytes the caller has already consumed, such as the header.
    uint64_t read = alreadyRead;
    const std::optional<uint64_t> total = source.size();
    for (;;) {
        const std::optional<size_t> got =
            readFully(source, {sealed.get() + held, sealedCapacity + 1 - held});
        if (!got)
            return Error::ReadFailed;
        read += *got;
        held += *got;
        const bool end = held <= sealedCapacity;
        const size_t length = end ? held : sealedCapacity;
        // This happens only when the source gave no bytes at all, since later batches hold the
        // carried byte.
        if (length == 0)
            return Error::Truncated; // not even the last chunk
        const size_t chunks = piecesOf(length, sealedChunkSize);
        const auto sizeOf = [&](size_t i) {
            return std::min(sealedChunkSize, length - i * sealedChunkSize);
        };
        const auto isLast = [&](size_t i) { return end && i + 1 == chunks; };
        spread(chunks, options.threads, [&](size_t first, size_t stop) {
            for (size_t i = first; i < stop; ++i)
                opened[i] = openChunk(payloadKey, sealed.get() + i * sealedChunkSize, sizeOf(i),
                                      counter + i, isLast(i), plain.get() + i * chunkSize);
        });
        // Index of the first chunk that failed, in file order. Batches before this one have
        // already gone to the sink.
        const size_t bad =
            size_t(std::find(opened.begin(), opened.begin() + chunks, 0) - opened.begin());
        if (bad < chunks) {
            // Opening the failed chunk with the other flag tells a cut or an
            // extension at a chunk boundary from any other damage.
            const bool otherFlag =
                openChunk(payloadKey, sealed.get() + bad * sealedChunkSize, sizeOf(bad),
                          counter + bad, !isLast(bad), plain.get() + bad * chunkSize);
            if (isLast(bad))
                return otherFlag || sizeOf(bad) < tagSize ? Error::Truncated
                                                          : Error::ChunkAuthenticationFailed;
            return otherFlag ? Error::TrailingBytes : Error::ChunkAuthenticationFailed;
        }
        // Plaintext is the batch length less 16 bytes per chunk.
        if (!sink.write({plain.get(), length - chunks * tagSize}))
            return Error::WriteFailed;
        counter += chunks;
        if (options.progress)
            options.progress(read, total);
        if (end)
            return Error::None;
        sealed[0] = sealed[sealedCapacity];
        held = 1;
    }
}

} // namespace rozorav::protect::strong
