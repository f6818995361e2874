// Helpers of the strong-format tests: payloads written by rule, sealing and
// opening through memory.
#pragma once

#include "strong/chunk_stream.h"
#include "strong/header.h"
#include "strong/strong_format.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace strong_support {

using namespace rozorav::protect::strong;

// Byte i of a pattern payload is i mod 251 (a prime, so chunks differ).
inline std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(i % 251);
    return out;
}

// Sealing with libsodium's minimum costs, so that tests run fast.
inline SealOptions fastSeal(unsigned threads = 2) {
    SealOptions options;
    options.kdf = minimumKdfParams;
    options.threads = threads;
    return options;
}

inline OpenOptions onThreads(unsigned threads) {
    OpenOptions options;
    options.threads = threads;
    return options;
}

// A sealed file in memory, with the fast costs that tests use.
inline std::vector<uint8_t> sealed(Keyring &keyring, std::string_view name,
                                   const std::vector<uint8_t> &payload, unsigned threads = 2) {
    MemorySource source(payload);
    std::vector<uint8_t> out;
    VectorSink sink(out);
    const Error error = seal(keyring, name, source, sink, fastSeal(threads));
    if (error != Error::None)
        throw std::runtime_error(std::string(message(error)));
    return out;
}

struct OpenedBytes {
    Error error;
    std::string name;
    std::vector<uint8_t> payload;
};

inline OpenedBytes opened(Keyring &keyring, const std::vector<uint8_t> &file,
                          unsigned threads = 2) {
    MemorySource source(file);
    OpenedBytes out;
    VectorSink sink(out.payload);
    Opened result = open(keyring, source, sink, onThreads(threads));
    out.error = result.error;
    out.name = std::move(result.storedName);
    return out;
}

// A file whose stream starts with 'prefix' instead of a valid name field:
// a fresh header, then 'prefix' and 'payload' sealed as chunks.
inline std::vector<uint8_t> withStreamPrefix(Keyring &keyring, const std::vector<uint8_t> &prefix,
                                             const std::vector<uint8_t> &payload) {
    Salt salt;
    std::span<const uint8_t> derived;
    keyring.sealingKey(minimumKdfParams, &salt, &derived);
    SecretBytes fileKey(keySize);
    randombytes_buf(fileKey.data(), keySize);
    std::array<uint8_t, wrapNonceSize> nonce;
    std::array<uint8_t, streamSaltSize> streamSalt;
    randombytes_buf(nonce.data(), nonce.size());
    randombytes_buf(streamSalt.data(), streamSalt.size());
    HeaderBytes header;
    writeHeader(minimumKdfParams, salt, derived, fileKey.span(), nonce, streamSalt, &header);
    FileKeys keys;
    deriveFileKeys(fileKey.span(), streamSalt, &keys);
    std::vector<uint8_t> out(header.begin(), header.end());
    VectorSink sink(out);
    MemorySource source(payload);
    sealChunks(keys.payloadKey.span(), prefix, source, sink, {});
    return out;
}

} // namespace strong_support
