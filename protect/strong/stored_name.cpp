/*
 * Chooses a file name for a restored file. It tries the stored name's last path component first,
 * then the input file's base name without its last suffix, and falls back to "restored". usable()
 * checks each candidate for length, dot names, control bytes and well-formed UTF-8.
 */
#include "stored_name.h"

#include <cstdint>

namespace rozorav::protect::strong {

namespace {

constexpr size_t maxNameBytes = 255; // NAME_MAX of the common file systems

// Both separators count, so "a\\b/c" gives "c" and "dir/" gives "", which usable() then rejects.
std::string_view afterLastSeparator(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool usable(std::string_view name) {
    // The 255 limit counts bytes, not characters.
    if (name.empty() || name.size() > maxNameBytes || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F)
            return false;
    return validUtf8(name);
}

} // namespace

bool validUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        size_t extra;
        uint32_t min;
        uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // The bytes after the lead must number at least 'extra'. For example, a two-byte lead as
        // the last byte leaves size - i = 1, which is not above 1, so the text is rejected.
        if (text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // 'min' rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string usableStoredName(std::string_view stored, std::string_view inputPath) {
    if (const std::string_view name = afterLastSeparator(stored); usable(name))
        return std::string(name);
    std::string_view input = afterLastSeparator(inputPath);
    // "photo.jpg.rzv" becomes "photo.jpg"; ".rzv" becomes "", which fails usable() and leads to
    // "restored".
    if (const size_t dot = input.find_last_of('.'); dot != std::string_view::npos)
        input = input.substr(0, dot);
    if (usable(input))
        return std::string(input);
    return "restored";
}

} // namespace rozorav::protect::strong
