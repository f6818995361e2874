/*
 * Builds and checks the 185-byte header of the strong format. writeHeader lays out the magic,
 * version, KDF costs and salt, then the file key wrapped with XChaCha20-Poly1305 under the
 * password-derived key, then the stream salt, an unkeyed BLAKE2b hash and a keyed BLAKE2b MAC. A
 * reader calls checkHeader first, which needs no key, then derives its key from the returned costs
 * and salt, then calls unlockHeader. deriveFileKeys is shared by both sides, so writer and reader
 * get the same MAC and payload keys from one file key.
 */
#include "header.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <string_view>

namespace rozorav::protect::strong {

namespace {

// Each label separates one derived key from the other; changing either label changes every key
// made with it.
constexpr std::string_view macLabel = "rozorav strong v1 header mac";
constexpr std::string_view payloadLabel = "rozorav strong v1 payload";

// Little-endian, as writeU32 writes it.
uint32_t readU32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void writeU32(uint8_t *to, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        to[i] = uint8_t(value >> (8 * i));
}

// Covers bytes 0..120, everything before the hash itself. It is unkeyed, so it can be checked
// before any password is tried. The caller must ensure 'bytes' holds at least hashAt bytes.
std::array<uint8_t, hashSize> headerHash(std::span<const uint8_t> bytes) {
    std::array<uint8_t, hashSize> hash;
    crypto_generichash(hash.data(), hash.size(), bytes.data(), hashAt, nullptr, 0);
    return hash;
}

// Keyed with macKey over bytes 0..152, so it covers the hash as well.
void headerMac(std::span<const uint8_t> bytes, std::span<const uint8_t> macKey, uint8_t *mac) {
    crypto_generichash(mac, hashSize, bytes.data(), macAt, macKey.data(), macKey.size());
}

} // namespace

Error checkHeader(std::span<const uint8_t> bytes, HeaderFields *fields) {
    // A file shorter than the magic is NotThisFormat, even when its bytes match the magic's start.
    if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin()))
        return Error::NotThisFormat;
    // The version is byte 8, so 9 bytes are needed to read it.
    if (bytes.size() <= versionAt)
        return Error::Truncated;
    if (bytes[versionAt] != formatVersion)
        return Error::UnsupportedVersion;
    if (bytes.size() < headerSize)
        return Error::Truncated;
    if (!sodiumReady())
        return Error::CryptoUnavailable;
    const auto hash = headerHash(bytes);
    // Constant-time compare from libsodium.
    if (sodium_memcmp(hash.data(), bytes.data() + hashAt, hashSize) != 0)
        return Error::HeaderHashMismatch;
    // The costs are read only after the hash matched, so a changed cost field is reported as a
    // hash mismatch, not as out of range.
    fields->params = {readU32(bytes, passesAt), readU32(bytes, memoryAt)};
    if (const Error error = checkKdfParams(fields->params); error != Error::None)
        return error;
    std::copy_n(bytes.begin() + saltAt, saltSize, fields->salt.begin());
    return Error::None;
}

Error deriveFileKeys(std::span<const uint8_t> fileKey, std::span<const uint8_t> streamSalt,
                     FileKeys *keys) {
    if (!keys->valid())
        return Error::OutOfMemory;
    // The stream salt feeds only the payload key; macKey depends on the file key alone.
    crypto_generichash(keys->macKey.data(), keySize,
                       reinterpret_cast<const uint8_t *>(macLabel.data()), macLabel.size(),
                       fileKey.data(), fileKey.size());
    // Streaming hash, so the label and the stream salt are joined without a buffer.
    crypto_generichash_state state;
    crypto_generichash_init(&state, fileKey.data(), fileKey.size(), keySize);
    crypto_generichash_update(&state, reinterpret_cast<const uint8_t *>(payloadLabel.data()),
                              payloadLabel.size());
    crypto_generichash_update(&state, streamSalt.data(), streamSalt.size());
    crypto_generichash_final(&state, keys->payloadKey.data(), keySize);
    sodium_memzero(&state, sizeof state); // it holds the file key
    return Error::None;
}

Error writeHeader(KdfParams params, const Salt &salt, std::span<const uint8_t> derivedKey,
                  std::span<const uint8_t> fileKey,
                  std::span<const uint8_t, wrapNonceSize> wrapNonce,
                  std::span<const uint8_t, streamSaltSize> streamSalt, HeaderBytes *header) {
    // Costs that checkHeader would reject are refused, so the writer makes no header that the
    // reader turns away.
    if (const Error error = checkKdfParams(params); error != Error::None)
        return error;
    uint8_t *h = header->data();
    std::copy(magic.begin(), magic.end(), h);
    h[versionAt] = formatVersion;
    writeU32(h + passesAt, params.passes);
    writeU32(h + memoryAt, params.memoryKiB);
    std::copy(salt.begin(), salt.end(), h + saltAt);
    std::copy(wrapNonce.begin(), wrapNonce.end(), h + wrapNonceAt);
    // The 32-byte key becomes 48 bytes at offset 57. Bytes 0..32 (magic, version, costs, salt) are
    // associated data, so a change to any of them makes unwrapping fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + wrappedKeyAt, nullptr, fileKey.data(),
                                               fileKey.size(), h, wrapNonceAt, nullptr,
                                               wrapNonce.data(), derivedKey.data());
    std::copy(streamSalt.begin(), streamSalt.end(), h + streamSaltAt);
    // The hash is taken only after every field before it, the stream salt included, is in place.
    // The MAC comes after the hash because it covers it.
    const auto hash = headerHash(*header);
    std::copy(hash.begin(), hash.end(), h + hashAt);
    FileKeys keys;
    if (const Error error = deriveFileKeys(fileKey, streamSalt, &keys); error != Error::None)
        return error;
    headerMac(*header, keys.macKey.span(), h + macAt);
    return Error::None;
}

Error unlockHeader(const HeaderBytes &header, std::span<const uint8_t> derivedKey, FileKeys *keys) {
    SecretBytes fileKey(keySize);
    if (!fileKey.valid())
        return Error::OutOfMemory;
    const uint8_t *h = header.data();
    // checkHeader has already matched the hash, so a failure here is reported as a wrong password.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(fileKey.data(), nullptr, nullptr,
                                                   h + wrappedKeyAt, wrappedKeySize, h, wrapNonceAt,
                                                   h + wrapNonceAt, derivedKey.data()) != 0)
        return Error::WrongPassword;
    if (const Error error =
            deriveFileKeys(fileKey.span(), {h + streamSaltAt, streamSaltSize}, keys);
        error != Error::None)
        return error;
    uint8_t mac[hashSize];
    // Anyone can recompute the unkeyed hash over changed bytes; a matching MAC needs the file key.
    // 'keys' is already filled even when this check fails.
    headerMac(header, keys->macKey.span(), mac);
    if (sodium_memcmp(mac, h + macAt, hashSize) != 0)
        return Error::HeaderMacMismatch;
    return Error::None;
}

} // namespace rozorav::protect::strong
