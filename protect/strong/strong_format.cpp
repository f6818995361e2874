/*
 * Seals and opens the strong format over caller streams. seal() takes the password key from the
 * keyring, draws a fresh file key, wrap nonce and stream salt, writes the header and then passes a
 * name prefix and the payload to sealChunks(). open() reads and checks the header, gets the key
 * through the keyring, unlocks the file keys and feeds the opened chunks through NameTakingSink.
 * That sink strips the name and forwards the payload to the caller's sink. MemorySource and
 * VectorSink are in-memory ends for these streams.
 */
#include "strong_format.h"

#include "chunk_stream.h"
#include "header.h"

#include <algorithm>
#include <sodium.h>
#include <vector>

namespace rozorav::protect::strong {

namespace {

// Takes the stored name off the front of the opened stream and passes the
// payload on. A name length over the limit makes the sink swallow the rest:
// the chunks are still all authenticated, so that a damaged or missing later
// chunk is reported as such and the bad name only when the stream is whole.
class NameTakingSink : public ByteSink {
  public:
    explicit NameTakingSink(ByteSink &payload) : payload_(payload) {}

    // The first two bytes are the name length, low byte first, then come the name bytes, and
    // everything after goes to 'payload'. For example, 03 00 'a' 'b' 'c' followed by data stores
    // "abc". Once bad_ is set, bytes are dropped and true is still returned, so the remaining
    // chunks are opened and authenticated.
    bool write(std::span<const uint8_t> bytes) override {
        while (!bytes.empty() && !complete()) {
            if (bad_)
                return true;
            if (lengthBytes_ < 2) {
                nameSize_ |= size_t(bytes[0]) << (8 * lengthBytes_++);
                bytes = bytes.subspan(1);
                bad_ = lengthBytes_ == 2 && nameSize_ > maxStoredNameSize;
                continue;
            }
            // The amount taken is bounded by what the name still lacks, so payload bytes in the
            // same write are not appended to the name.
            const size_t take = std::min(bytes.size(), nameSize_ - name_.size());
            name_.append(reinterpret_cast<const char *>(bytes.data()), take);
            bytes = bytes.subspan(take);
        }
        if (bytes.empty())
            return true;
        // A false return reports that the caller's sink failed, and writeFailed_ records that the
        // failure came from there.
        if (!payload_.write(bytes)) {
            writeFailed_ = true;
            return false;
        }
        return true;
    }

    // A zero length completes the name at once, with an empty name.
    bool complete() const { return lengthBytes_ == 2 && name_.size() == nameSize_; }
    bool writeFailed() const { return writeFailed_; }
    std::string &name() { return name_; }

  private:
    ByteSink &payload_;
    int lengthBytes_ = 0;
    size_t nameSize_ = 0;
    std::string name_;
    bool bad_ = false;
    bool writeFailed_ = false;
};

} // namespace

// Copies at most into.size() bytes and returns 0 once the span is drained; it never returns
// nullopt.
std::optional<size_t> MemorySource::read(std::span<uint8_t> into) {
    const size_t n = std::min(into.size(), rest_.size());
    std::copy_n(rest_.begin(), n, into.begin());
    rest_ = rest_.subspan(n);
    return n;
}

bool VectorSink::write(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return true;
}

static_assert(magicSize == magic.size());

// Fewer than eight bytes never match.
bool looksStrong(std::span<const uint8_t> firstBytes) {
    return firstBytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), firstBytes.begin());
}

Error seal(Keyring &keyring, std::string_view storedName, ByteSource &payload, ByteSink &out,
           const SealOptions &options) {
    // The name length is checked before the keyring is used, so NameTooLong never costs a
    // derivation.
    if (storedName.size() > maxStoredNameSize)
        return Error::NameTooLong;
    Salt salt;
    std::span<const uint8_t> derivedKey;
    if (const Error error = keyring.sealingKey(options.kdf, &salt, &derivedKey);
        error != Error::None)
        return error;
    // The file key lives in SecretBytes and is wiped when seal() returns.
    SecretBytes fileKey(keySize);
    if (!fileKey.valid())
        return Error::OutOfMemory;
    randombytes_buf(fileKey.data(), fileKey.size());
    std::array<uint8_t, wrapNonceSize> wrapNonce;
    std::array<uint8_t, streamSaltSize> streamSalt;
    randombytes_buf(wrapNonce.data(), wrapNonce.size());
    randombytes_buf(streamSalt.data(), streamSalt.size());

    HeaderBytes header;
    if (const Error error = writeHeader(options.kdf, salt, derivedKey, fileKey.span(), wrapNonce,
                                        streamSalt, &header);
        error != Error::None)
        return error;
    FileKeys keys;
    if (const Error error = deriveFileKeys(fileKey.span(), streamSalt, &keys); error != Error::None)
        return error;
    // The header is written before any chunk, so a later failure leaves 'out' holding a partial
    // file.
    if (!out.write(header))
        return Error::WriteFailed;

    // The length is stored as two bytes, low byte first; 1024 fits, and 300 is written as 0x2C
    // 0x01.
    std::vector<uint8_t> prefix{uint8_t(storedName.size()), uint8_t(storedName.size() >> 8)};
    prefix.insert(prefix.end(), storedName.begin(), storedName.end());
    return sealChunks(keys.payloadKey.span(), prefix, payload, out,
                      {.threads = options.threads, .progress = options.progress});
}

Opened open(Keyring &keyring, ByteSource &file, ByteSink &payload, const OpenOptions &options) {
    if (keyring.empty())
        return {Error::EmptyPassword, {}};
    HeaderBytes header;
    // readFully may return fewer bytes than a full header, and checkHeader is given only the bytes
    // actually read.
    const std::optional<size_t> got = readFully(file, header);
    if (!got)
        return {Error::ReadFailed, {}};
    HeaderFields fields;
    if (const Error error = checkHeader({header.data(), *got}, &fields); error != Error::None)
        return {error, {}};
    std::span<const uint8_t> derivedKey;
    if (const Error error = keyring.keyFor(fields.salt, fields.params, &derivedKey);
        error != Error::None)
        return {error, {}};
    FileKeys keys;
    if (const Error error = unlockHeader(header, derivedKey, &keys); error != Error::None)
        return {error, {}};

    // The sink forwards payload bytes to the caller as chunks open, before the whole stream has
    // authenticated.
    NameTakingSink sink(payload);
    Error error =
        openChunks(keys.payloadKey.span(), file, sink,
                   {.threads = options.threads, .progress = options.progress}, headerSize);
    // The name is judged only once every chunk has opened.
    if (error == Error::None && !sink.complete())
        error = Error::BadStoredName;
    // The name is returned only on success; on any error it is an empty string.
    return {error, error == Error::None ? std::move(sink.name()) : std::string()};
}

} // namespace rozorav::protect::strong
