/*
 * Decodes a whole GIF held in memory through giflib into full-canvas ARGB frames. decodeGif hands
 * giflib a Reader over the bytes and slurps every image. It then paints each image onto one
 * running canvas, keeps a copy of the canvas as a frame, and applies that image's disposal before
 * the next one is drawn. A failure at any step closes the giflib handle and returns a picture with
 * no frames and only an error text.
 */
#include "gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace kcore {
namespace {

struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Feeds giflib from the span: it copies at most what remains, so `at` never passes the end, and it
// returns 0 once every byte is used.
int readFromMemory(GifFileType *gif, GifByteType *out, int wanted) {
    auto *r = static_cast<Reader *>(gif->UserData);
    size_t n = std::min<size_t>(static_cast<size_t>(wanted), r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

GifPicture failure(const char *why) {
    GifPicture p;
    p.error = why;
    return p;
}

} // namespace

GifPicture decodeGif(std::span<const uint8_t> stream) {
    Reader reader{stream, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif)
        return failure(GifErrorString(error));
    // Canvases wider or taller than 4096 pixels are refused, which also bounds the canvas
    // allocation below.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
        gif->SWidth > 4096 || gif->SHeight > 4096) {
        DGifCloseFile(gif, &error);
        return failure("not a usable GIF picture");
    }
    GifPicture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    std::vector<uint32_t> canvas(static_cast<size_t>(picture.width) * picture.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &image = gif->SavedImages[i];
        // These defaults stand when an image has no graphics control block: unspecified disposal,
        // no delay and no transparent index.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject *map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        if (!map) {
            DGifCloseFile(gif, &error);
            return failure("GIF picture without colours");
        }
        const GifImageDesc &d = image.ImageDesc;
        std::vector<uint32_t> before;
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            before = canvas;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int cx = d.Left + x;
                const int cy = d.Top + y;
                if (cx < 0 || cy < 0 || cx >= picture.width || cy >= picture.height)
                    continue;
                const int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                // Transparent pixels and indexes past the colour map leave the canvas untouched,
                // so the earlier frames show through.
                if (index == control.TransparentColor || index >= map->ColorCount)
                    continue;
                const GifColorType c = map->Colors[index];
                // Opaque alpha plus the map's colour: red 255, green 0, blue 0 gives 0xFFFF0000.
                canvas[static_cast<size_t>(cy) * picture.width + cx] =
                    0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        // The frame is taken before disposal, because disposal only changes what the next image is
        // drawn over.
        picture.frames.push_back({canvas, control.DelayTime});
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, d.Top); y < std::min(picture.height, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(picture.width, d.Left + d.Width); ++x)
                    canvas[static_cast<size_t>(y) * picture.width + x] = 0;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(before);
        }
    }
    DGifCloseFile(gif, &error);
    return picture;
}

} // namespace kcore
