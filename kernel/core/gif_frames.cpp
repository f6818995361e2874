/*
 * Decodes a GIF held in memory into full-canvas ARGB frames with giflib. GifStream feeds giflib
 * from a byte span through a read callback that consumes the span from the front. decodeGif walks
 * the records, keeping the first graphic control block seen since the last frame. For each frame
 * it reads the indices and draws them onto one shared canvas. It stores a copy of that canvas as
 * the frame, then applies the frame's disposal. Bounds are checked before pixels are allocated;
 * any failure gives an empty picture with a reason.
 */
#include "kernel/core/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kcore {
namespace {

GifPicture failure(const char *why) {
    GifPicture p;
    p.error = why;
    return p;
}

constexpr const char *kUnusable = "not a usable GIF picture";

// Reads an extension record whole; a graphic control block found in it becomes
// `control` for the next frame, unless an earlier one already did.
bool readExtension(GifFileType *gif, GraphicsControlBlock &control, bool &controlSeen) {
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    // Only the first graphic control block before a frame counts; later ones in the same gap are
    // read and discarded.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && !controlSeen) {
        controlSeen = true;
        DGifExtensionToGCB(block[0], block + 1, &control); // a malformed block leaves the defaults
    }
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// Reads the current frame's indices, row by row in picture order.
bool readRaster(GifFileType *gif, std::vector<GifByteType> &raster) {
    const GifImageDesc &d = gif->Image;
    raster.resize(static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height));
    if (!d.Interlace)
        return DGifGetLine(gif, raster.data(), d.Width * d.Height) == GIF_OK;
    // Interlaced rows arrive in four passes.
    constexpr std::array<int, 4> kFirstRow{0, 4, 2, 1}, kStep{8, 8, 4, 2};
    // For a 10-row frame the passes read rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9.
    for (size_t pass = 0; pass < kFirstRow.size(); ++pass)
        for (int y = kFirstRow[pass]; y < d.Height; y += kStep[pass])
            if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * d.Width, d.Width) !=
                GIF_OK)
                return false;
    return true;
}

void drawFrame(const GifImageDesc &d, const ColorMapObject &map, const GifByteType *raster,
               const GraphicsControlBlock &control, int width, int height,
               std::vector<uint32_t> &canvas) {
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            const int cy = d.Top + y;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                continue;
            const int index = raster[static_cast<size_t>(y) * d.Width + x];
            // Transparent pixels and indices past the colour map leave the canvas as earlier
            // frames left it.
            if (index == control.TransparentColor || index >= map.ColorCount)
                continue;
            const GifColorType c = map.Colors[index];
            // Colours are written opaque: red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
            canvas[static_cast<size_t>(cy) * width + cx] =
                0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
    }
}

} // namespace

GifStream::GifStream(std::span<const uint8_t> bytes) : rest_(bytes) {
    gif_ = DGifOpen(
        this,
        [](GifFileType *gif, GifByteType *out, int wanted) {
            auto *self = static_cast<GifStream *>(gif->UserData);
            // A negative request counts as zero, and no more than what remains is ever copied.
            const size_t n = std::min(static_cast<size_t>(std::max(wanted, 0)), self->rest_.size());
            std::memcpy(out, self->rest_.data(), n);
            self->rest_ = self->rest_.subspan(n);
            return static_cast<int>(n);
        },
        &openError_);
}

GifStream::~GifStream() {
    if (gif_)
        DGifCloseFile(gif_, nullptr);
}

GifPicture decodeGif(std::span<const uint8_t> stream, const GifLimits &limits) {
    GifStream source(stream);
    GifFileType *gif = source.file();
    if (!gif)
        return failure(GifErrorString(source.openError()));
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > limits.maxSide ||
        gif->SHeight > limits.maxSide)
        return failure(kUnusable);
    GifPicture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    const uint64_t screenPixels = uint64_t(picture.width) * uint64_t(picture.height);
    std::vector<uint32_t> canvas(screenPixels, 0);
    std::vector<GifByteType> raster;
    // What a frame gets with no control block before it: no disposal, no delay, no transparent
    // colour.
    const GraphicsControlBlock noControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock control = noControl;
    bool controlSeen = false;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return failure(kUnusable);
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif, control, controlSeen))
                return failure(kUnusable);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return failure(kUnusable);
        // Bounds first: a count or size read from the stream allocates nothing unchecked.
        const uint64_t frameCount = picture.frames.size() + 1;
        if (frameCount > uint64_t(limits.maxFrames))
            return failure("GIF picture with too many frames");
        if (frameCount * screenPixels > limits.maxTotalPixels)
            return failure("GIF picture too large to decode");
        if (DGifGetImageDesc(gif) != GIF_OK)
            return failure(kUnusable);
        const GifImageDesc &d = gif->Image;
        // A frame's own size is bounded like the screen's; its offset may put parts off screen,
        // which drawing clips.
        if (d.Width <= 0 || d.Height <= 0 || d.Width > limits.maxSide || d.Height > limits.maxSide)
            return failure(kUnusable);
        const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map)
            return failure("GIF picture without colours");
        if (!readRaster(gif, raster))
            return failure(kUnusable);

        std::vector<uint32_t> before;
        // For restore-to-previous the canvas is copied before drawing so it can be put back after
        // the frame is stored.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            before = canvas;
        drawFrame(d, *map, raster.data(), control, picture.width, picture.height, canvas);
        picture.frames.push_back({canvas, control.DelayTime});
        // Restore-to-background clears the frame's rectangle, clipped to the screen, to
        // transparent zero.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, d.Top); y < std::min(picture.height, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(picture.width, d.Left + d.Width);
                     ++x)
                    canvas[static_cast<size_t>(y) * picture.width + x] = 0;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(before);
        }
        // A control block governs one frame only; the next starts from no control unless another
        // block comes first.
        control = noControl;
        controlSeen = false;
    }
    if (picture.frames.empty())
        return failure(kUnusable);
    return picture;
}

} // namespace kcore
