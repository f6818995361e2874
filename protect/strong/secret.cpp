#include "secret.h"

#include <sodium.h>

namespace rozorav::protect::strong {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

SecretBytes::SecretBytes(size_t size) {
    if (!sodiumReady())
        return;
    // sodium_malloc(0) may return a pointer; one byte keeps valid() meaningful.
    data_ = static_cast<uint8_t *>(sodium_malloc(size ? size : 1));
    if (data_)
        size_ = size;
}

SecretBytes::~SecretBytes() {
    if (data_)
        sodium_free(data_); // wipes before freeing
}

} // namespace rozorav::protect::strong
