/*
 * Maps skin picture numbers and icon sizes onto the generated GIF streams. A number outside 1 to
 * 16, or a size other than 16, 32 or 48, gives an empty span.
 */
#include "skin_pictures.h"

#include "embedded_streams.h"

namespace rozorav::skin {

std::span<const uint8_t> picture(int number) {
    if (number < 1 || number > int(embedded::pictureStreams.size()))
        return {};
    // Picture 1 is at index 0.
    return embedded::pictureStreams[size_t(number - 1)];
}

std::span<const uint8_t> icon(int size) {
    switch (size) {
    case 16:
        return embedded::iconStreams[0];
    case 32:
        return embedded::iconStreams[1];
    case 48:
        return embedded::iconStreams[2];
    default:
        return {};
    }
}

} // namespace rozorav::skin
