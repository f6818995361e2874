#include "viewer/win32/wic_picture.h"

// windows.h first: wincodec.h builds on it.
#include <windows.h>

#include <wincodec.h>

#include <climits>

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
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return;
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
        width > INT_MAX / 4 || uint64_t(width) * 4 * height > UINT_MAX)
        return;
    const UINT stride = width * 4;
    try {
        pixels_.resize(size_t(stride) * height);
    } catch (const std::bad_alloc &) {
        return;
    }
    if (FAILED(converter->CopyPixels(nullptr, stride, UINT(pixels_.size()), pixels_.data()))) {
        jobs::wipe(pixels_.data(), pixels_.size());
        pixels_.clear();
        return;
    }
    overBackground(pixels_, background);
    width_ = int(width);
    height_ = int(height);
}

WicPicture::~WicPicture() {
    if (!pixels_.empty())
        jobs::wipe(pixels_.data(), pixels_.size());
}

} // namespace rozorav::viewer
