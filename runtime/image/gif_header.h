// The logical screen of a GIF stream, read from its first 13 bytes only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace rozorav::image {

struct GifScreen {
    uint16_t width = 0;
    uint16_t height = 0;
};

// The screen size when `stream` begins with a GIF87a or GIF89a signature and
// a whole logical screen descriptor; nullopt otherwise. Reads nothing else.
inline std::optional<GifScreen> gifScreen(std::span<const uint8_t> stream) {
    static constexpr uint8_t sig87[6] = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr uint8_t sig89[6] = {'G', 'I', 'F', '8', '9', 'a'};
    if (stream.size() < 13)
        return std::nullopt;
    auto head = stream.first(6);
    if (!std::equal(head.begin(), head.end(), sig87) &&
        !std::equal(head.begin(), head.end(), sig89))
        return std::nullopt;
    return GifScreen{static_cast<uint16_t>(stream[6] | (stream[7] << 8)),
                     static_cast<uint16_t>(stream[8] | (stream[9] << 8))};
}

} // namespace rozorav::image
