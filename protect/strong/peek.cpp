#include "peek.h"

#include "chunk_stream.h"
#include "header.h"

#include <algorithm>

namespace rozorav::protect::strong {
namespace {

// Keeps only the name at the front of the opened stream.
class NameSink : public ByteSink {
  public:
    bool write(std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) {
            if (lengthBytes_ < 2) {
                nameSize_ |= size_t(b) << (8 * lengthBytes_++);
                if (lengthBytes_ == 2 && nameSize_ > maxStoredNameSize)
                    bad_ = true;
            } else if (!complete()) {
                name_.push_back(static_cast<char>(b));
            } else {
                break;
            }
        }
        return !bad_;
    }
    bool complete() const { return !bad_ && lengthBytes_ == 2 && name_.size() == nameSize_; }
    bool bad() const { return bad_; }
    std::string name_;

  private:
    int lengthBytes_ = 0;
    size_t nameSize_ = 0;
    bool bad_ = false;
};

} // namespace

Opened peekStoredName(Keyring &keyring, std::span<const uint8_t> file) {
    if (keyring.empty())
        return {Error::EmptyPassword, {}};
    HeaderFields fields;
    if (const Error error = checkHeader(file.first(std::min(file.size(), headerSize)), &fields);
        error != Error::None)
        return {error, {}};
    std::span<const uint8_t> derivedKey;
    if (const Error error = keyring.keyFor(fields.salt, fields.params, &derivedKey);
        error != Error::None)
        return {error, {}};
    HeaderBytes header;
    std::copy_n(file.begin(), headerSize, header.begin());
    FileKeys keys;
    if (const Error error = unlockHeader(header, derivedKey, &keys); error != Error::None)
        return {error, {}};
    // One byte past the first chunk tells the reader that more follows, so the
    // first chunk is opened as a middle one when it is; the missing rest then
    // reads as Truncated after the first chunk reached the sink.
    const std::span<const uint8_t> rest = file.subspan(headerSize);
    MemorySource first(rest.first(std::min(rest.size(), sealedChunkSize + 1)));
    NameSink sink;
    const Error error =
        openChunks(keys.payloadKey.span(), first, sink,
                   {.threads = 1, .chunksPerThread = 1, .progress = {}}, headerSize);
    if (sink.complete())
        return {Error::None, std::move(sink.name_)};
    return {error == Error::None || sink.bad() ? Error::BadStoredName : error, {}};
}

} // namespace rozorav::protect::strong
