// The payload as a STREAM of 64 KiB chunks, each sealed with
// ChaCha20-Poly1305 (IETF) under the file's payload key and the nonce
// counter (8 bytes, little-endian) || 00 00 00 || last-chunk flag (00 or 01).
// Chunks are sealed and opened in batches spread over worker threads; the
// output keeps the chunks' order.
#pragma once

#include "byte_stream.h"
#include "error.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace rozorav::protect::strong {

inline constexpr size_t chunkSize = 65536;
inline constexpr size_t sealedChunkSize = chunkSize + 16;

struct ChunkOptions {
    unsigned threads = 2;
    size_t chunksPerThread = 32; // a batch is threads * chunksPerThread chunks
    Progress progress;
};

// Seals 'prefix' followed by everything 'source' gives as one plaintext
// stream, and writes the sealed chunks to 'sink'. An empty stream still makes
// one (last) chunk. Progress counts the bytes read from 'source'.
Error sealChunks(std::span<const uint8_t> payloadKey, std::span<const uint8_t> prefix,
                 ByteSource &source, ByteSink &sink, const ChunkOptions &options);

// Opens the sealed chunks that 'source' gives up to its end and writes each
// authenticated batch of plaintext to 'sink'. Success only once the last
// chunk has authenticated. Progress counts 'alreadyRead' plus the bytes read
// from 'source'.
Error openChunks(std::span<const uint8_t> payloadKey, ByteSource &source, ByteSink &sink,
                 const ChunkOptions &options, uint64_t alreadyRead = 0);

// Reads until 'into' is full or the source ends; the count, or nullopt when
// reading failed.
std::optional<size_t> readFully(ByteSource &source, std::span<uint8_t> into);

} // namespace rozorav::protect::strong
