#include "viewer/win32/wic_picture.h"

// windows.h first: wincodec.h builds on it.
#include <windows.h>

#include <wincodec.h>

#include <climits>
#include <optional>

namespace rozorav::viewer {
namespace {

// Holds one COM interface and releases it.
template <typename T> class Com {
  public:
    Com() = default;
    ~Com() {
        if (p_)
            p_->Release();
    }
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    T *operator->() const { return p_; }
    T *get() const { return p_; }
    T **out() { return &p_; }
    void **outVoid() { return reinterpret_cast<void **>(&p_); }

  private:
    T *p_ = nullptr;
};

// Pixel bytes that are wiped when they go.
struct WipedBytes {
    std::vector<uint8_t> bytes;
    ~WipedBytes() {
        if (!bytes.empty())
            jobs::wipe(bytes.data(), bytes.size());
    }
};

// Premultiplied pixels over an opaque background, in place.
void overBackground(std::vector<uint8_t> &pixels, uint32_t background) {
    const unsigned channel[3] = {background & 0xFF, (background >> 8) & 0xFF,
                                 (background >> 16) & 0xFF};
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = uint8_t(pixels[i + c] + channel[c] * (255 - alpha) / 255);
        pixels[i + 3] = 255;
    }
}

bool sizeAllowed(UINT width, UINT height) {
    return width > 0 && height > 0 && width <= INT_MAX / 4 && height <= INT_MAX &&
           uint64_t(width) * 4 * height <= UINT_MAX;
}

// `frame` as premultiplied BGRA in `into`; false when WIC cannot convert it.
bool convert(IWICImagingFactory *factory, IWICBitmapSource *frame, std::vector<uint8_t> &into,
             UINT &width, UINT &height) {
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || !sizeAllowed(width, height))
        return false;
    try {
        into.assign(size_t(width) * 4 * height, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(into.size()), into.data()));
}

// A number that WIC's metadata holds under `name`, of whichever width.
std::optional<unsigned> number(IWICMetadataQueryReader *query, const wchar_t *name) {
    if (!query)
        return std::nullopt;
    PROPVARIANT value;
    PropVariantInit(&value);
    std::optional<unsigned> result;
    if (SUCCEEDED(query->GetMetadataByName(name, &value))) {
        switch (value.vt) {
        case VT_UI1:
            result = value.bVal;
            break;
        case VT_UI2:
            result = value.uiVal;
            break;
        case VT_UI4:
            result = value.ulVal;
            break;
        default:
            break;
        }
    }
    PropVariantClear(&value);
    return result;
}

// How to turn a picture whose Exif orientation (1 to 8) says how the camera
// was held; rotations are clockwise. The two that mirror and turn at once (5
// and 7) stay as stored: WIC does not say whether it flips or turns first.
WICBitmapTransformOptions turnFor(unsigned orientation) {
    switch (orientation) {
    case 2:
        return WICBitmapTransformFlipHorizontal;
    case 3:
        return WICBitmapTransformRotate180;
    case 4:
        return WICBitmapTransformFlipVertical;
    case 6:
        return WICBitmapTransformRotate90;
    case 8:
        return WICBitmapTransformRotate270;
    default:
        return WICBitmapTransformRotate0;
    }
}

// The orientation a JPEG's or TIFF's Exif data gives, 1 (as stored) when none.
unsigned orientationOf(IWICBitmapFrameDecode *frame) {
    Com<IWICMetadataQueryReader> query;
    if (FAILED(frame->GetMetadataQueryReader(query.out())))
        return 1;
    for (const wchar_t *name : {L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}"})
        if (const std::optional<unsigned> orientation = number(query.get(), name))
            return *orientation;
    return 1;
}

// GIF's disposal methods: what becomes of a frame's area before the next.
enum Disposal : unsigned { keep = 1, toBackground = 2, toPrevious = 3 };

} // namespace

WicPicture::WicPicture(const jobs::SecretText &bytes, uint32_t background) {
    if (bytes.empty() || bytes.size() > MAXDWORD)
        return;
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.outVoid())))
        return;
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(
            reinterpret_cast<BYTE *>(const_cast<char *>(bytes.view().data())),
            DWORD(bytes.size()))))
        return;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())))
        return;
    GUID container{};
    UINT count = 0;
    decoder->GetContainerFormat(&container);
    if (FAILED(decoder->GetFrameCount(&count)) || count == 0)
        return;
    const bool animated = IsEqualGUID(container, GUID_ContainerFormatGif) && count > 1;

    Com<IWICBitmapFrameDecode> first;
    if (FAILED(decoder->GetFrame(0, first.out())))
        return;
    // A still photo is turned as the camera was held.
    IWICBitmapSource *source = first.get();
    Com<IWICBitmapFlipRotator> turned;
    const WICBitmapTransformOptions turn =
        animated ? WICBitmapTransformRotate0 : turnFor(orientationOf(first.get()));
    if (turn != WICBitmapTransformRotate0 &&
        SUCCEEDED(factory->CreateBitmapFlipRotator(turned.out())) &&
        SUCCEEDED(turned->Initialize(first.get(), turn)))
        source = turned.get();
    WipedBytes firstPixels;
    UINT width = 0, height = 0;
    if (!convert(factory.get(), source, firstPixels.bytes, width, height))
        return;
    if (!animated) {
        overBackground(firstPixels.bytes, background);
        frames_.push_back({std::move(firstPixels.bytes), 0});
        width_ = int(width);
        height_ = int(height);
        return;
    }

    // The animation's own size (its logical screen), else its first frame's.
    Com<IWICMetadataQueryReader> whole;
    decoder->GetMetadataQueryReader(whole.out());
    const UINT canvasWidth = number(whole.get(), L"/logscrdesc/Width").value_or(width);
    const UINT canvasHeight = number(whole.get(), L"/logscrdesc/Height").value_or(height);
    if (!sizeAllowed(canvasWidth, canvasHeight))
        return;
    const size_t canvasBytes = size_t(canvasWidth) * 4 * canvasHeight;
    WipedBytes canvas, saved;
    canvas.bytes.assign(canvasBytes, 0);
    for (UINT i = 0;
         i < count && (frames_.empty() || (frames_.size() + 1) * canvasBytes <= animationBudget);
         ++i) {
        Com<IWICBitmapFrameDecode> frame;
        WipedBytes pixels;
        UINT frameWidth = 0, frameHeight = 0;
        if (FAILED(decoder->GetFrame(i, frame.out())) ||
            !convert(factory.get(), frame.get(), pixels.bytes, frameWidth, frameHeight))
            break;
        Com<IWICMetadataQueryReader> query;
        frame->GetMetadataQueryReader(query.out());
        const UINT left = number(query.get(), L"/imgdesc/Left").value_or(0);
        const UINT top = number(query.get(), L"/imgdesc/Top").value_or(0);
        const unsigned disposal = number(query.get(), L"/grctlext/Disposal").value_or(keep);
        // In hundredths of a second; 0 and 1 play at ten frames a second, as
        // browsers do.
        const unsigned delay = number(query.get(), L"/grctlext/Delay").value_or(0);
        if (disposal == toPrevious)
            saved.bytes = canvas.bytes;
        // The frame over the canvas: GIF's transparency is all or nothing.
        for (UINT y = 0; y < frameHeight && top + y < canvasHeight; ++y)
            for (UINT x = 0; x < frameWidth && left + x < canvasWidth; ++x) {
                const uint8_t *from = &pixels.bytes[(size_t(y) * frameWidth + x) * 4];
                if (from[3] != 0)
                    std::copy(from, from + 4,
                              &canvas.bytes[(size_t(top + y) * canvasWidth + left + x) * 4]);
            }
        Frame shown{canvas.bytes, delay > 1 ? delay * 10 : 100};
        overBackground(shown.pixels, background);
        frames_.push_back(std::move(shown));
        if (disposal == toBackground) {
            for (UINT y = top; y < top + frameHeight && y < canvasHeight; ++y)
                for (UINT x = left; x < left + frameWidth && x < canvasWidth; ++x)
                    std::fill_n(&canvas.bytes[(size_t(y) * canvasWidth + x) * 4], 4, 0);
        } else if (disposal == toPrevious) {
            std::swap(canvas.bytes, saved.bytes);
        }
    }
    if (!frames_.empty()) {
        width_ = int(canvasWidth);
        height_ = int(canvasHeight);
    }
}

WicPicture::~WicPicture() {
    for (Frame &frame : frames_)
        if (!frame.pixels.empty())
            jobs::wipe(frame.pixels.data(), frame.pixels.size());
}

} // namespace rozorav::viewer
