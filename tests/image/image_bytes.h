// Small helpers for tests that look at stored bytes directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace rozorav::image::test {

inline uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

inline void putLe32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes from hex digits; spaces, newlines and text after '#' on a line are ignored.
inline std::vector<uint8_t> fromHex(std::string_view text) {
    std::vector<uint8_t> out;
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (c == '\n')
            comment = false;
        if (comment || c == ' ' || c == '\n')
            continue;
        if (c == '#') {
            comment = true;
            continue;
        }
        const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

} // namespace rozorav::image::test
