/*
 * Encodes a GifPicture into an in-memory GIF89a stream with giflib. encodeGif checks every frame
 * and builds the colour map before it opens the encoder. It then writes the screen descriptor, the
 * optional loop extension and the frames, in that order. Encoder owns the giflib handle and sends
 * its output through appendBytes into the caller's vector. check and fail turn giflib error codes
 * into a std::runtime_error that names the step.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace rozorav::skin::gen {
namespace {

[[noreturn]] void fail(const char *step, int error) {
    const char *text = GifErrorString(error);
    throw std::runtime_error(std::string("GIF writing failed at ") + step + ": " +
                             (text ? text : "unknown error"));
}

// Output callback: UserData is the vector given to EGifOpen, so every block giflib writes is
// appended there. Returning length reports the whole write as done.
int appendBytes(GifFileType *gif, const GifByteType *bytes, int length) {
    auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

struct MapDeleter {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// The entry count goes to giflib unchanged, so padding the table to a power of two is left to the
// caller.
std::unique_ptr<ColorMapObject, MapDeleter> makeColourMap(const std::vector<Rgb> &table) {
    std::vector<GifColorType> colours;
    for (Rgb c : table)
        colours.push_back(GifColorType{c.r, c.g, c.b});
    // giflib accepts only powers of two from 2 to 256 and returns null otherwise.
    std::unique_ptr<ColorMapObject, MapDeleter> map(
        GifMakeMapObject(int(colours.size()), colours.data()));
    if (!map)
        throw std::invalid_argument("colour table size must be a power of two up to 256");
    return map;
}

// For example, with a 16-entry table a pixel value of 16 throws. The pixel count is compared as a
// product of size_t values.
void checkFrame(const GifPicture &picture, const GifFrame &frame) {
    bool inside = frame.left >= 0 && frame.top >= 0 && frame.width > 0 && frame.height > 0 &&
                  frame.left + frame.width <= picture.width &&
                  frame.top + frame.height <= picture.height;
    if (!inside || frame.pixels.size() != size_t(frame.width) * size_t(frame.height))
        throw std::invalid_argument("frame outside the picture or with a wrong pixel count");
    for (uint8_t index : frame.pixels)
        if (index >= picture.colourTable.size())
            throw std::invalid_argument("pixel index beyond the colour table");
}

class Encoder {
  public:
    explicit Encoder(std::vector<uint8_t> &out) {
        int error = 0;
        gif_ = EGifOpen(&out, appendBytes, &error);
        if (!gif_)
            fail("open", error);
        // Selects GIF89a, which the extension blocks written later need.
        EGifSetGifVersion(gif_, true);
    }
    // This runs when an exception leaves encodeGif early. Otherwise close() has already cleared
    // gif_, so the handle is closed only once.
    ~Encoder() {
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    void check(int result, const char *step) {
        if (result != GIF_OK)
            fail(step, gif_->Error);
    }

    void close() {
        int error = 0;
        // gif_ is cleared before closing so that, if fail throws, the destructor does not close
        // the same handle again.
        GifFileType *gif = gif_;
        gif_ = nullptr;
        if (EGifCloseFile(gif, &error) != GIF_OK)
            fail("close", error);
    }

    GifFileType *gif() { return gif_; }

  private:
    GifFileType *gif_ = nullptr;
};

void putLoopExtension(Encoder &encoder) {
    static const char kName[] = "NETSCAPE2.0";
    const GifByteType loop[3] = {1, 0, 0}; // sub-block 1: loop count 0, for ever
    GifFileType *gif = encoder.gif();
    // Application extension: the 11-byte identifier block, then the 3-byte loop sub-block, then
    // the terminator.
    encoder.check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop extension");
    encoder.check(EGifPutExtensionBlock(gif, int(std::strlen(kName)), kName), "loop extension");
    encoder.check(EGifPutExtensionBlock(gif, 3, loop), "loop extension");
    encoder.check(EGifPutExtensionTrailer(gif), "loop extension");
}

void putFrame(Encoder &encoder, const GifFrame &frame) {
    // Each frame gets its own graphic control block; a negative transparentIndex becomes
    // NO_TRANSPARENT_COLOR.
    GraphicsControlBlock control{};
    control.DisposalMode = frame.disposal;
    control.UserInputFlag = false;
    control.DelayTime = frame.delay;
    control.TransparentColor =
        frame.transparentIndex < 0 ? NO_TRANSPARENT_COLOR : frame.transparentIndex;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    GifFileType *gif = encoder.gif();
    encoder.check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension),
                  "graphic control extension");
    encoder.check(
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr),
        "image descriptor");
    // Rows are copied into a scratch buffer because EGifPutLine takes a non-const pointer.
    std::vector<GifPixelType> row(size_t(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(row.data(), frame.pixels.data() + size_t(y) * size_t(frame.width), row.size());
        encoder.check(EGifPutLine(gif, row.data(), frame.width), "pixels");
    }
}

} // namespace

std::vector<uint8_t> encodeGif(const GifPicture &picture) {
    if (picture.frames.empty())
        throw std::invalid_argument("a GIF needs at least one frame");
    for (const GifFrame &frame : picture.frames)
        checkFrame(picture, frame);
    // The map is built before the encoder opens, so a bad table size throws before any stream
    // exists.
    auto map = makeColourMap(picture.colourTable);

    std::vector<uint8_t> out;
    Encoder encoder(out);
    encoder.check(EGifPutScreenDesc(encoder.gif(), picture.width, picture.height, map->BitsPerPixel,
                                    picture.backgroundIndex, map.get()),
                  "screen descriptor");
    if (picture.loopForever)
        putLoopExtension(encoder);
    for (const GifFrame &frame : picture.frames)
        putFrame(encoder, frame);
    encoder.close();
    return out;
}

} // namespace rozorav::skin::gen
