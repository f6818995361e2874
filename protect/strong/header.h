// The strong format's fixed-size header (docs/encrypted-format.md has the
// byte layout) and the keys derived from a file key.
#pragma once

#include "error.h"
#include "keyring.h"
#include "secret.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rozorav::protect::strong {

inline constexpr std::array<uint8_t, 8> magic = {0x89, 'R', 'Z', 'V', 'S', 0x0D, 0x0A, 0x1A};
inline constexpr uint8_t formatVersion = 1;

inline constexpr size_t wrapNonceSize = 24; // XChaCha20-Poly1305
inline constexpr size_t aeadTagSize = 16;
inline constexpr size_t wrappedKeySize = keySize + aeadTagSize;
inline constexpr size_t streamSaltSize = 16;
inline constexpr size_t hashSize = 32;

// Offsets of the header's fields.
inline constexpr size_t versionAt = 8;
inline constexpr size_t passesAt = 9;
inline constexpr size_t memoryAt = 13;
inline constexpr size_t saltAt = 17;
inline constexpr size_t wrapNonceAt = saltAt + saltSize;              // 33
inline constexpr size_t wrappedKeyAt = wrapNonceAt + wrapNonceSize;   // 57
inline constexpr size_t streamSaltAt = wrappedKeyAt + wrappedKeySize; // 105
inline constexpr size_t hashAt = streamSaltAt + streamSaltSize;       // 121
inline constexpr size_t macAt = hashAt + hashSize;                    // 153
inline constexpr size_t headerSize = macAt + hashSize;                // 185

using HeaderBytes = std::array<uint8_t, headerSize>;

// The fields a reader gets from a header whose magic, version and hash are good.
struct HeaderFields {
    KdfParams params;
    Salt salt;
};

// Checks magic, version, hash and parameter limits, in this order, touching no
// key. 'bytes' may be shorter than a header (the file was).
Error checkHeader(std::span<const uint8_t> bytes, HeaderFields *fields);

// The two keys of one file: macKey for the header, payloadKey for the chunks.
struct FileKeys {
    SecretBytes macKey{keySize};
    SecretBytes payloadKey{keySize};
    bool valid() const { return macKey.valid() && payloadKey.valid(); }
};

// macKey = BLAKE2b-256(key = fileKey, "rozorav strong v1 header mac");
// payloadKey = BLAKE2b-256(key = fileKey, "rozorav strong v1 payload" || streamSalt).
Error deriveFileKeys(std::span<const uint8_t> fileKey, std::span<const uint8_t> streamSalt,
                     FileKeys *keys);

// A whole header for a new file: the file key wrapped by 'derivedKey' under
// 'wrapNonce', then hash and MAC. The random parts come from the caller.
Error writeHeader(KdfParams params, const Salt &salt, std::span<const uint8_t> derivedKey,
                  std::span<const uint8_t> fileKey,
                  std::span<const uint8_t, wrapNonceSize> wrapNonce,
                  std::span<const uint8_t, streamSaltSize> streamSalt, HeaderBytes *header);

// After checkHeader: unwraps the file key (WrongPassword when it does not
// authenticate), derives the file's keys and checks the header MAC
// (HeaderMacMismatch).
Error unlockHeader(const HeaderBytes &header, std::span<const uint8_t> derivedKey, FileKeys *keys);

} // namespace rozorav::protect::strong
