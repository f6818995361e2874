// Builders for the tagged values that cross the kernel library boundary.
#pragma once

#include "kcore_abi.h"

namespace rozorav::values {

// Every builder starts from a zeroed value, so the reserved field and the unused union bytes are
// zero.
inline kc_value integer(int64_t v) {
    kc_value x{};
    x.tag = KC_INTEGER;
    x.as.integer = v;
    return x;
}

// Only the pointer is stored, so the text must outlive every use of the value.
inline kc_value text(const char *gbk) {
    kc_value x{};
    x.tag = KC_TEXT;
    x.as.text = gbk;
    return x;
}

inline kc_value buffer(const kc_buffer *b) {
    kc_value x{};
    x.tag = KC_BUFFER;
    x.as.buffer = b;
    return x;
}

inline kc_value control(uint32_t id) {
    kc_value x{};
    x.tag = KC_CONTROL;
    x.as.control = id;
    return x;
}

inline kc_value list(const kc_buffer_list *l) {
    kc_value x{};
    x.tag = KC_LIST;
    x.as.list = l;
    return x;
}

// A zero-initialised value has tag 0, which is KC_ABSENT.
inline kc_value absent() { return kc_value{}; }

} // namespace rozorav::values
