// The strong format: a file sealed under a password with Argon2id, a random
// file key wrapped by the password's key, and the payload in authenticated
// 64 KiB chunks (docs/encrypted-format.md describes every byte). The original
// base name travels encrypted with the payload.
//
// A run over many files keeps one Keyring: sealing derives the password's key
// once for all files (each still gets its own file key and nonces), restoring
// once per distinct salt. Both directions stream through a caller's source and
// sink with a few MiB of memory whatever the size, on 2 threads by default.
//
// Restoring writes plaintext to the sink before the end is authenticated: the
// caller writes to a temporary output and keeps it only when open() succeeds.
#pragma once

#include "byte_stream.h"
#include "error.h"
#include "keyring.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rozorav::protect::strong {

// The longest stored name, in bytes.
inline constexpr size_t maxStoredNameSize = 1024;

struct SealOptions {
    // Tests pass minimumKdfParams; programs keep the fixed costs.
    KdfParams kdf = fixedKdfParams;
    unsigned threads = 2;
    Progress progress;
};

// Writes the sealed file to 'out': the header, then the stream of
// u16 name length || storedName || every byte of 'payload'. 'storedName' is a
// base name in UTF-8, at most maxStoredNameSize bytes (else NameTooLong).
// Other failures: EmptyPassword, KdfParamsBelowMinimum, KdfParamsOutOfRange,
// OutOfMemory, CryptoUnavailable, ReadFailed, WriteFailed. On failure 'out'
// holds an unusable part.
Error seal(Keyring &keyring, std::string_view storedName, ByteSource &payload, ByteSink &out,
           const SealOptions &options = {});

struct OpenOptions {
    unsigned threads = 2;
    Progress progress;
};

struct Opened {
    Error error = Error::None;
    // The name stored by the writer, as it was: pass it through
    // usableStoredName() before using it as a file name.
    std::string storedName;
};

// Reads a sealed file from 'file' and writes its payload to 'payload'.
// Error::None only when the whole file authenticated. Checks run in this
// order: EmptyPassword; NotThisFormat (no magic); UnsupportedVersion;
// Truncated (short header); HeaderHashMismatch; KdfParamsBelowMinimum or
// KdfParamsOutOfRange (before any allocation for the derivation);
// WrongPassword; HeaderMacMismatch; then per chunk ChunkAuthenticationFailed,
// Truncated or TrailingBytes; last, once every chunk has opened,
// BadStoredName. ReadFailed, WriteFailed, OutOfMemory and CryptoUnavailable
// come from the caller's streams and the machine.
Opened open(Keyring &keyring, ByteSource &file, ByteSink &payload, const OpenOptions &options = {});

// How many first bytes looksStrong() needs.
inline constexpr size_t magicSize = 8;

// True when 'firstBytes' start with the strong format's 8-byte magic. A legacy
// file may start so by chance: when open() fails on a file with the magic, the
// caller applies the legacy restore rule, and reports open()'s error only when
// the password does not fit that rule either.
bool looksStrong(std::span<const uint8_t> firstBytes);

} // namespace rozorav::protect::strong
