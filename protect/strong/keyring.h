// The password of one run and the keys derived from it with Argon2id. Keep one
// Keyring for a run over many files: sealing derives once for all of them, and
// restoring derives once per distinct (salt, parameters) pair.
#pragma once

#include "error.h"
#include "secret.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace rozorav::protect::strong {

inline constexpr size_t saltSize = 16;
inline constexpr size_t keySize = 32;
using Salt = std::array<uint8_t, saltSize>;

// Argon2id costs: passes (libsodium's opslimit) and memory in KiB (memlimit / 1024).
struct KdfParams {
    uint32_t passes = 3;
    uint32_t memoryKiB = 262144;
    bool operator==(const KdfParams &) const = default;
};

// What every file is written with: libsodium's "moderate" pair, 3 passes over
// 256 MiB. Never tuned to the machine.
inline constexpr KdfParams fixedKdfParams{3, 262144};
// libsodium's minimum (1 pass, 8 KiB): for tests and test vectors only.
inline constexpr KdfParams minimumKdfParams{1, 8};
// The most a file may ask of a reader.
inline constexpr uint32_t maxPasses = 10;
inline constexpr uint32_t maxMemoryKiB = 1048576; // 1 GiB

// Error::None when 'params' lie within [minimumKdfParams, the caps above];
// KdfParamsBelowMinimum when a cost is under the minimum, otherwise
// KdfParamsOutOfRange when one is over its cap.
Error checkKdfParams(KdfParams params);

// Fills 'key' (keySize bytes) from the password, salt and costs. Returns
// Error::None or Error::OutOfMemory. The parameters are already checked.
using Derivation = std::function<Error(std::span<uint8_t> key, std::span<const uint8_t> password,
                                       const Salt &salt, KdfParams params)>;

// The real derivation: crypto_pwhash with crypto_pwhash_ALG_ARGON2ID13,
// opslimit = passes, memlimit = memoryKiB * 1024.
Error argon2id(std::span<uint8_t> key, std::span<const uint8_t> password, const Salt &salt,
               KdfParams params);

// Not thread-safe: one run uses it from one thread at a time.
class Keyring {
  public:
    // Copies the password (UTF-8 bytes, taken as they are) into guarded memory.
    // 'derive' is a seam for tests and fuzzing; programs keep the default.
    explicit Keyring(std::string_view passwordUtf8, Derivation derive = argon2id);

    // The key for files with this salt and these costs; *key stays valid until
    // the next call on this keyring (the oldest of many restoring keys is let
    // go). Fails with EmptyPassword, KdfParamsBelowMinimum or
    // KdfParamsOutOfRange (checked before anything is allocated) or OutOfMemory.
    Error keyFor(const Salt &salt, KdfParams params, std::span<const uint8_t> *key);

    // The salt and key for sealing with these costs: a random salt chosen on
    // first use, then the same for every file the keyring seals. *key stays
    // valid for the keyring's life. Fails as keyFor().
    Error sealingKey(KdfParams params, Salt *salt, std::span<const uint8_t> *key);

    bool empty() const { return empty_; }

    // How many derivations have run.
    unsigned derivations() const { return derivations_; }

  private:
    struct Entry {
        Salt salt;
        KdfParams params;
        SecretBytes key;
        bool sealing;
    };
    Error derive(const Salt &salt, KdfParams params, bool sealing, const Entry **entry);

    SecretBytes password_;
    bool empty_;
    Derivation derive_;
    std::vector<std::unique_ptr<Entry>> entries_;
    unsigned derivations_ = 0;
};

} // namespace rozorav::protect::strong
