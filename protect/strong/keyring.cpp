/*
 * Derives keys from one password with a pluggable derivation and keeps them for reuse. keyFor()
 * and sealingKey() look through the entries first and call derive() only on a miss; derive()
 * checks the costs, allocates guarded memory, runs the derivation and stores the result. keyFor()
 * matches an entry by salt and costs, and sealingKey() matches by the sealing flag and costs, so
 * one random salt serves every file sealed with those costs. Restoring entries are capped and the
 * oldest goes first; sealing entries are never removed.
 */
#include "keyring.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>

namespace rozorav::protect::strong {

namespace {

// Keys kept for restoring; each sits in its own guarded pages, so the oldest
// restoring key makes way beyond this.
constexpr size_t maxRestoringKeys = 16;

} // namespace

// The minimum is tested first, so a pair with one cost under the minimum and the other over its
// cap, such as {0, 2000000}, reports KdfParamsBelowMinimum.
Error checkKdfParams(KdfParams params) {
    if (params.passes < minimumKdfParams.passes || params.memoryKiB < minimumKdfParams.memoryKiB)
        return Error::KdfParamsBelowMinimum;
    if (params.passes > maxPasses || params.memoryKiB > maxMemoryKiB)
        return Error::KdfParamsOutOfRange;
    return Error::None;
}

Error argon2id(std::span<uint8_t> key, std::span<const uint8_t> password, const Salt &salt,
               KdfParams params) {
    if (!sodiumReady())
        return Error::CryptoUnavailable;
    // memoryKiB is widened to size_t before the multiplication, so the product is computed in
    // size_t rather than in 32 bits.
    const int failed = crypto_pwhash(
        key.data(), key.size(), reinterpret_cast<const char *>(password.data()), password.size(),
        salt.data(), params.passes, size_t(params.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    // With checked parameters, crypto_pwhash fails only when it cannot allocate.
    return failed ? Error::OutOfMemory : Error::None;
}

Keyring::Keyring(std::string_view passwordUtf8, Derivation derive)
    : password_(passwordUtf8.size()), empty_(passwordUtf8.empty()), derive_(std::move(derive)) {
    if (password_.valid())
        std::memcpy(password_.data(), passwordUtf8.data(), passwordUtf8.size());
}

Error Keyring::derive(const Salt &salt, KdfParams params, bool sealing, const Entry **entry) {
    if (empty_)
        return Error::EmptyPassword;
    if (const Error error = checkKdfParams(params); error != Error::None)
        return error;
    if (!password_.valid())
        return Error::OutOfMemory;
    auto made = std::make_unique<Entry>(Entry{salt, params, SecretBytes(keySize), sealing});
    if (!made->key.valid())
        return Error::OutOfMemory;
    // The count rises before the derivation runs, so a failed derivation is counted too; on
    // failure 'made' is dropped and entries_ is left unchanged.
    ++derivations_;
    if (const Error error = derive_(made->key.span(), password_.span(), salt, params);
        error != Error::None)
        return error;
    // This runs only when a restoring key is added and 16 restoring entries already exist: the
    // first restoring entry in insertion order is erased, which wipes its key and ends any span
    // handed out for it.
    if (!sealing && std::count_if(entries_.begin(), entries_.end(), [](const auto &e) {
                        return !e->sealing;
                    }) >= long(maxRestoringKeys))
        entries_.erase(std::find_if(entries_.begin(), entries_.end(),
                                    [](const auto &e) { return !e->sealing; }));
    // Entries are held through unique_ptr, so an Entry's address and key span stay fixed while the
    // vector grows.
    entries_.push_back(std::move(made));
    *entry = entries_.back().get();
    return Error::None;
}

Error Keyring::keyFor(const Salt &salt, KdfParams params, std::span<const uint8_t> *key) {
    // Sealing entries match here too, so a file this keyring has just sealed reopens without a
    // second derivation; sodium_memcmp compares the salts in constant time.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto &e) {
        return e->params == params && sodium_memcmp(e->salt.data(), salt.data(), saltSize) == 0;
    });
    const Entry *entry = found != entries_.end() ? found->get() : nullptr;
    if (!entry)
        if (const Error error = derive(salt, params, false, &entry); error != Error::None)
            return error;
    *key = entry->key.span();
    return Error::None;
}

Error Keyring::sealingKey(KdfParams params, Salt *salt, std::span<const uint8_t> *key) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto &e) {
        return e->sealing && e->params == params;
    });
    const Entry *entry = found != entries_.end() ? found->get() : nullptr;
    if (!entry) {
        // Checked here because randombytes_buf is called before derive() would test libsodium
        // itself.
        if (!sodiumReady())
            return Error::CryptoUnavailable;
        Salt fresh;
        randombytes_buf(fresh.data(), fresh.size());
        if (const Error error = derive(fresh, params, true, &entry); error != Error::None)
            return error;
    }
    *salt = entry->salt;
    *key = entry->key.span();
    return Error::None;
}

} // namespace rozorav::protect::strong
