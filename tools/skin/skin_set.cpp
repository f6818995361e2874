/*
 * Draws every still picture of the skin and encodes it as a one-frame GIF, then adds the banner,
 * which arrives as a finished GifPicture. Each still pairs a drawing function with the
 * colour-table size its palette is reduced to. stillPicture builds the palette from the canvas,
 * maps the pixels to it and uses that same table for the picture. The output order is the picture
 * numbering, so the table's order decides which number each picture gets.
 */
#include "skin_set.h"

#include "background.h"
#include "banner.h"
#include "caption_panel.h"
#include "frame_pieces.h"
#include "gif_writer.h"
#include "icons.h"
#include "palette.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace rozorav::skin::gen {
namespace {

// One frame at the origin, no transparency, no delay: the form of every still picture.
GifPicture stillPicture(const Canvas &canvas, int tableSize) {
    Palette palette = paletteOf(canvas, tableSize);
    GifFrame frame;
    frame.width = canvas.width();
    frame.height = canvas.height();
    // The pixels are indices into the palette just built, so this palette and the table written
    // below must come from the same paletteOf call.
    frame.pixels = indexed(canvas, palette);
    GifPicture picture;
    picture.width = canvas.width();
    picture.height = canvas.height();
    picture.colourTable = palette.table(tableSize);
    picture.frames.push_back(std::move(frame));
    return picture;
}

struct Still {
    std::function<Canvas()> draw;
    int tableSize;
};

} // namespace

std::vector<std::vector<uint8_t>> encodePictures() {
    // There are kPictureCount - 1 entries (15) because the banner, encoded separately, is the last
    // picture (16).
    const Still stills[kPictureCount - 1] = {
        {drawBackgroundStrip, 256},
        {[] { return drawNormalFace(CaptionButton::Minimise); }, 32},
        {[] { return drawLitFace(CaptionButton::Minimise); }, 128},
        {[] { return drawNormalFace(CaptionButton::Maximise); }, 64},
        {[] { return drawLitFace(CaptionButton::Maximise); }, 128},
        {[] { return drawNormalFace(CaptionButton::Close); }, 64},
        {[] { return drawLitFace(CaptionButton::Close); }, 128},
        {drawBottomRightCorner, 4},
        {drawBottomLeftCorner, 4},
        {drawLeftEdge, 4},
        {drawTitleLeftEnd, 64},
        {drawCaptionPanel, 256},
        {drawTitleFill, 32},
        {drawBottomEdge, 4},
        {drawRightEdge, 4},
    };
    std::vector<std::vector<uint8_t>> out;
    try {
        for (const Still &still : stills)
            out.push_back(encodeGif(stillPicture(still.draw(), still.tableSize)));
        out.push_back(encodeGif(drawBanner()));
    } catch (const std::exception &e) {
        // `out` holds only finished pictures, so out.size() + 1 is the one that failed; for
        // example, a failure while drawing the lit Minimise face, after two pictures are done,
        // reports "picture 3".
        throw std::runtime_error("picture " + std::to_string(out.size() + 1) + ": " + e.what());
    }
    return out;
}

std::vector<uint8_t> encodeIcon(int size) {
    return encodeGif(drawIcon(size));
}

} // namespace rozorav::skin::gen
