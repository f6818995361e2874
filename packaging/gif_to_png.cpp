// Build-time converter: the desktop's icon themes want PNG, the skin is GIF.
//     gif_to_png INPUT.gif OUTPUT.png
// Writes the first frame on the logical screen as 8-bit RGBA, the GIF's
// transparent colour (if any) and the screen outside the frame transparent.
// The PNG is stored uncompressed: icons are small and no zlib is needed.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The table is built once, on the first call. The value is complemented on entry and on exit, so a
// running CRC can be continued by passing the previous result as crc; with no crc, the sum starts
// over.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Two running sums are kept: b in the high half, a in the low half. Empty data gives 1.
std::uint32_t adler32(const std::vector<std::uint8_t> &data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Writes the most significant byte first, as PNG chunk fields and the zlib checksum are stored.
void putBig32(std::vector<std::uint8_t> &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length field counts only the data. The CRC covers the type and the data but not the length.
// For example, IEND with no data is 12 bytes: a zero length, the type, then the CRC of the type.
void putChunk(std::vector<std::uint8_t> &out, const char *type,
              const std::vector<std::uint8_t> &data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t> &raw) {
    // Each stored block holds at most 65535 bytes. The do-while still emits one final empty block
    // for empty input. For example, 70000 bytes give a 65535-byte block and then a last block of
    // 4465.
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // The block length follows, low byte first, and then its one's complement.
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(offset),
                   raw.begin() + std::ptrdiff_t(offset + length));
        offset += length;
    } while (offset < raw.size());
    putBig32(out, adler32(raw));
    return out;
}

// rgba must hold width * height * 4 bytes. Each row gets a leading filter byte, so raw is height *
// (width * 4 + 1) bytes: a 2x1 image gives 9.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t> &rgba) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBig32(header, static_cast<std::uint32_t>(width));
    putBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);
    std::vector<std::uint8_t> raw;
    const std::size_t stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), rgba.begin() + std::ptrdiff_t(y * stride),
                   rgba.begin() + std::ptrdiff_t((y + 1) * stride));
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

int fail(const std::string &message) {
    std::fprintf(stderr, "gif_to_png: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return fail("usage: gif_to_png INPUT.gif OUTPUT.png");
    int error = 0;
    GifFileType *gif = DGifOpenFileName(argv[1], &error);
    if (!gif)
        return fail(std::string(argv[1]) + ": " + GifErrorString(error));
    // DGifSlurp reads every frame into memory; only the first is used.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        return fail(std::string(argv[1]) + ": no picture in it");
    }
    const SavedImage &frame = gif->SavedImages[0];
    // The frame's own colour map wins over the screen's. With neither map, every pixel is skipped
    // and the picture stays fully transparent.
    const ColorMapObject *colours =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    // If frame 0 has no graphics control block, the call leaves control as set, so this default
    // means no transparent index.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &control);

    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) {
        DGifCloseFile(gif, &error);
        return fail(std::string(argv[1]) + ": empty screen");
    }
    // The buffer starts all zero, so any screen pixel the frame does not cover ends up transparent
    // black.
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 0);
    const GifImageDesc &desc = frame.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
            // The frame is placed at its Left/Top offset on the logical screen. Parts that fall
            // outside the screen are clipped.
            const int sx = desc.Left + x, sy = desc.Top + y;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                continue;
            const int index =
                frame.RasterBits[std::size_t(y) * std::size_t(desc.Width) + std::size_t(x)];
            // Transparent indices and indices beyond the colour map leave the pixel transparent.
            if (index == control.TransparentColor || !colours || index >= colours->ColorCount)
                continue;
            std::uint8_t *pixel =
                &rgba[(std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4];
            pixel[0] = colours->Colors[index].Red;
            pixel[1] = colours->Colors[index].Green;
            pixel[2] = colours->Colors[index].Blue;
            pixel[3] = 255;
        }
    }
    // Closed before encoding, since all pixels have been copied into rgba.
    DGifCloseFile(gif, &error);

    const std::vector<std::uint8_t> png = encodePng(width, height, rgba);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
    // The flush result reflects the stream's state, so a failed open or write is reported here. An
    // existing OUTPUT is truncated first.
    if (!out.flush())
        return fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
