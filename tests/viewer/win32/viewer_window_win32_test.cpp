// The Windows viewer under Wine: a protected PNG decoded by WIC and drawn with
// its own pixels, going on to a file that holds no picture, a wrong password
// then the right one, the password box answered as a user would, and the
// window at work while the key is derived.
#include "viewer/win32/win_viewer_window.h"

#include "viewer/core/file_list.h"
#include "viewer/win32/password_box.h"
#include "viewer/win32/wic_picture.h"

#include "cli_test_files.h"
#include "held_derivation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using rozorav::Language;
using namespace rozorav::viewer;
using namespace rozorav::jobs;

// Plain ASCII reads the same in GBK, so protect passes it to FileRun without converting it.
const std::string kPassword = "viewer password";

// Most significant byte first, as PNG stores lengths, sizes and checksums: 40 becomes 00 00 00 28.
void bigEndian(std::string &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// The reflected CRC-32 that PNG chunks carry. `0 - (crc & 1)` is all ones when the low bit is set
// and zero otherwise, so 0xEDB88320 is XORed in only then; the register starts at all ones and the
// result is inverted.
uint32_t crc32(const std::string &bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The length counts only `data`, while the CRC covers type and data but not the length; IEND's
// empty data gives length 0 and the CRC of its four type letters.
void chunk(std::string &png, const char *type, const std::string &data) {
    bigEndian(png, uint32_t(data.size()));
    const std::string typed = type + data;
    png += typed;
    bigEndian(png, crc32(typed));
}

// A `width` x `height` RGB PNG, red but for one blue pixel at (3, 2), its
// pixels in stored (uncompressed) deflate blocks.
std::string markedPng(int width, int height) {
    // Each row is one filter byte followed by width × 3 colour bytes, R then G then B: a 40 × 30
    // picture gives 30 × 121 = 3630 bytes.
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < width; ++x)
            rows += x == 3 && y == 2 ? std::string("\x14\x28\xdc") : std::string("\xc8\x28\x28");
    }
    std::string ihdr;
    bigEndian(ihdr, uint32_t(width));
    bigEndian(ihdr, uint32_t(height));
    // The IHDR fields after width and height make it 8-bit RGB without interlace, matching the
    // three bytes per pixel in `rows`.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    // The zlib header: deflate without a preset dictionary, and 0x7801 = 31 × 991, so its check
    // bits hold.
    std::string zlib("\x78\x01", 2);
    // Stored blocks of at most 65535 bytes, the last one marked so.
    for (size_t at = 0; at < rows.size(); at += 65535) {
        const uint16_t length = uint16_t(std::min<size_t>(65535, rows.size() - at));
        // Each stored block starts with one byte whose lowest bit marks the last block, the type
        // bits left 0, then LEN and its ones' complement NLEN, low byte first. For 3630 bytes that
        // is 01 2E 0E D1 F1; a 1200 × 300 picture's 1,080,300 bytes need 17 blocks, the last
        // 31,740 long.
        zlib += char(at + length == rows.size() ? 1 : 0);
        zlib += char(length & 0xFF);
        zlib += char(length >> 8);
        // `~length` is computed as an int, so both bytes are masked to eight bits before
        // narrowing.
        zlib += char(~length & 0xFF);
        zlib += char((~length >> 8) & 0xFF);
        zlib += rows.substr(at, length);
    }
    // Adler-32 of the uncompressed rows, modulo 65521, appended big-endian after the blocks as
    // zlib requires.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    bigEndian(zlib, (b << 16) | a);
    // The eight-byte PNG signature, then IHDR, IDAT and IEND in the order PNG requires.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

// Three frames over a 4 x 4 red one: blue 2 x 2 at (1, 1), put back after it
// ("previous"), then green 2 x 2 at (2, 2). No delays given.
const std::string
    kDisposalGif("GIF89a\x04\x00\x04\x00\xf0\x00\x00\xff\x00\x00\x00\x00\x00\x21\xf9\x04\x00\x00"
                 "\x00\x00\x00\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00\x2c\x00\x00\x00\x00\x04"
                 "\x00\x04\x00\x00\x02\x04\x84\x8f\x09\x05\x00\x21\xf9\x04\x0c\x00\x00\x00\x00"
                 "\x2c\x01\x00\x01\x00\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x02\x02\x84"
                 "\x51\x00\x21\xf9\x04\x08\x00\x00\x00\x00\x2c\x02\x00\x02\x00\x02\x00\x02\x00"
                 "\x80\x00\x80\x00\x00\x00\x00\x02\x02\x84\x51\x00\x3b",
                 122);

// A 16 x 8 JPEG, red with a blue 4 x 4 block at its top left, without Exif.
const std::string kSmallJpeg("\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00"
                             "\x01\x00\x00\xff\xdb\x00\x43"
                             "\x00\x02\x01\x01\x01\x01\x01\x02\x01\x01\x01\x02\x02\x02\x02\x02\x04"
                             "\x03\x02\x02\x02\x02\x05\x04"
                             "\x04\x03\x04\x06\x05\x06\x06\x06\x05\x06\x06\x06\x07\x09\x08\x06\x07"
                             "\x09\x07\x06\x06\x08\x0b\x08"
                             "\x09\x0a\x0a\x0a\x0a\x0a\x06\x08\x0b\x0c\x0b\x0a\x0c\x09\x0a\x0a\x0a"
                             "\xff\xdb\x00\x43\x01\x02\x02"
                             "\x02\x02\x02\x02\x05\x03\x03\x05\x0a\x07\x06\x07\x0a\x0a\x0a\x0a\x0a"
                             "\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
                             "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
                             "\x0a\x0a\x0a\x0a\x0a\x0a\x0a"
                             "\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\x0a\xff\xc0\x00"
                             "\x11\x08\x00\x08\x00\x10\x03"
                             "\x01\x11\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x15\x00\x01\x01\x00"
                             "\x00\x00\x00\x00\x00\x00\x00"
                             "\x00\x00\x00\x00\x00\x00\x06\x08\xff\xc4\x00\x1f\x10\x00\x01\x04\x00"
                             "\x07\x00\x00\x00\x00\x00\x00"
                             "\x00\x00\x00\x00\x00\x12\x00\x06\x11\x14\x01\x13\x16\x25\x43\x62\xa1"
                             "\xff\xc4\x00\x16\x01\x01\x01"
                             "\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07\x04\x08"
                             "\xff\xc4\x00\x22\x11\x00\x01"
                             "\x03\x01\x09\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13\x11\x12"
                             "\x14\x07\x00\x02\x17\x21\x24"
                             "\x41\x43\x61\x63\x03\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00"
                             "\x3f\x00\x8f\x98\x6c\x3d\x13"
                             "\x6f\x75\xb5\x6b\x2f\x80\x04\x4b\xb6\x33\x25\xe2\xb2\xb6\xd6\xdc\x63"
                             "\x81\xa0\x8b\x14\xbc\xa5\x71"
                             "\x47\xe7\xf3\x6b\x47\xda\xae\xc9\x9e\xd7\xa4\x14\x83\x0a\x66\xeb\x64"
                             "\xc9\x1f\x18\xda\x32\x7a\x5f"
                             "\x55\x7f\x48\x9b\xae\x48\x50\x3d\x9a\x6d\xff\xd9",
                             372);

// `jpeg` with an Exif block saying how the camera was held.
std::string withOrientation(const std::string &jpeg, char orientation) {
    std::string exif("\xff\xe1\x00\x22"
                     "Exif\x00\x00"
                     "II\x2a\x00\x08\x00\x00\x00"       // little-endian, the IFD at 8
                     "\x01\x00"                         // one entry:
                     "\x12\x01\x03\x00\x01\x00\x00\x00" // orientation, one short
                     "\x00\x00\x00\x00"                 // its value, set below
                     "\x00\x00\x00\x00",                // no next IFD
                     36);
    // 4 + 6 + 8 + 2 + 8 = 28 counts the pieces set out above that come before the value slot, so
    // the low byte of the little-endian short gets `orientation`.
    exif[4 + 6 + 8 + 2 + 8] = orientation;
    return jpeg.substr(0, 2) + exif + jpeg.substr(2); // right after the start marker
}

class ViewerWin32 : public testing::Test {
  public:
    ViewerWin32() : dir_(cli_test::makeFreshFolder("rozorav-viewer-win32-test")) {
        // WIC works through COM, so the thread joins an apartment here; the destructor drops the
        // session and the folder before CoUninitialize.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // a.rzv holds a 40 × 30 picture and b.rzv plain words, so the session opened from a.rzv
        // sees two files, a first.
        protect("a", markedPng(40, 30));
        protect("b", "only some words");
        session_ =
            std::make_unique<ViewSession>(protectedFilesBeside({path("a.rzv")}), Language::english);
    }
    ~ViewerWin32() override {
        session_.reset();
        fs::remove_all(dir_);
        CoUninitialize();
    }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // Protects `content` as `<name>.rzv`.
    void protect(const std::string &name, const std::string &content) {
        // Each call makes its own keyring, so every file here has its own salt.
        strong::Keyring ring(kPassword);
        NoProgress progress;
        FileRun run({.kdf = strong::minimumKdfParams}, ring, kPassword, progress);
        cli_test::writeFile(path(name + ".src"), content);
        InputFile input(Language::english, path(name + ".src"));
        run.protectTo(input, path(name + ".rzv"));
        fs::remove(path(name + ".src"));
    }

    // Answers the password questions from `answers` in turn, noting each.
    ViewerWindow::PasswordAsker answering(std::vector<std::string> answers) {
        // `answers` is copied into the asker, and each call pushes its `again` flag onto asked_,
        // which all windows of the fixture share. answering({"wrong", kPassword}) gives "wrong" on
        // the first call, kPassword on the second and an empty optional on any later one.
        return [this, answers](bool again) {
            asked_.push_back(again);
            if (asked_.size() > answers.size())
                return std::optional<std::string>();
            return std::optional<std::string>(answers[asked_.size() - 1]);
        };
    }

    fs::path dir_;
    std::unique_ptr<ViewSession> session_;
    std::vector<bool> asked_;
};

// Handles the thread's messages until `window` has opened its file on the
// worker's thread and shown it.
void settle(const ViewerWindow &window) {
    // busy() is checked at least every 100 ms for up to two minutes. MsgWaitForMultipleObjects
    // with no handles returns when input arrives or the wait ends, and every queued message is
    // then dispatched, untranslated.
    const DWORD deadline = GetTickCount() + 120000;
    MSG message;
    while (window.busy() && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // On timeout this records a failure and returns; the caller's checks still run.
    EXPECT_FALSE(window.busy()) << "still opening";
}

// What `window` draws, as 32-bit pixels of its client area.
struct Drawn {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // BI_RGB pixels are stored B, G, R and an unused byte, so read as a little-endian uint32 the
    // unused byte is on top; the mask leaves 0xRRGGBB, the form the expected colours are written
    // in.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

Drawn draw(const ViewerWindow &window) {
    RECT area;
    GetClientRect(window.handle(), &area);
    Drawn drawn{int(area.right), int(area.bottom), {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = drawn.width;
    // A negative height makes the DIB top-down, so row 0 of `pixels` is the top row, as at()
    // assumes.
    info.bmiHeader.biHeight = -drawn.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The window paints into the selected DIB section instead of onto the screen.
    window.paint(dc);
    // GdiFlush makes GDI finish any batched drawing before `bits` is read.
    GdiFlush();
    const auto *first = static_cast<const uint32_t *>(bits);
    drawn.pixels.assign(first, first + size_t(drawn.width) * drawn.height);
    // The old object is selected back first, since a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

TEST_F(ViewerWin32, ShowsAProtectedPngWithItsOwnPixels) {
    ViewerWindow window(*session_, answering({kPassword}));
    ShowWindow(window.handle(), SW_SHOW);
    window.showCurrent();
    settle(window);
    ASSERT_TRUE(window.showsPicture()) << window.message();
    EXPECT_EQ(window.pictureSize().width, 40);
    EXPECT_EQ(window.pictureSize().height, 30);
    EXPECT_EQ(window.scale(), 1.0);
    const Drawn drawn = draw(window);
    ASSERT_GT(drawn.width, 40);
    ASSERT_GT(drawn.height, 30);
    // The picture fits the client area, so at scale 1 it is expected centred; (left + 40, top +
    // 30) is just past its bottom-right corner, on the background.
    const int left = (drawn.width - 40) / 2, top = (drawn.height - 30) / 2;
    EXPECT_EQ(drawn.at(left + 3, top + 2), 0x1428DCu);   // the blue pixel
    EXPECT_EQ(drawn.at(left, top), 0xC82828u);           // red
    EXPECT_EQ(drawn.at(left + 40, top + 30), 0x202020u); // the background
    wchar_t title[200] = {};
    GetWindowTextW(window.handle(), title, 200);
    // 1/2 because the folder holds a.rzv and b.rzv.
    EXPECT_EQ(std::wstring(title), L"a.rzv (1/2) - Rozorav Viewer");
}

TEST_F(ViewerWin32, KeysGoOnZoomAndClose) {
    ViewerWindow window(*session_, answering({kPassword}));
    ShowWindow(window.handle(), SW_SHOW);
    window.showCurrent();
    settle(window);
    const struct {
        WPARAM key;
        double scale;
    } zooms[] = {{VK_ADD, 1.25}, {VK_OEM_MINUS, 1.0}, {VK_SUBTRACT, 0.8},
                 {'1', 1.0},     {VK_OEM_PLUS, 1.25}, {'F', 1.0}};
    // Each zoom step multiplies or divides the current scale by 1.25: 1 → 1.25 → 1.0 → 0.8; then
    // '1' gives 1.0, OEM_PLUS 1.25 and 'F' 1.0 for this picture.
    for (const auto &z : zooms) {
        SendMessageW(window.handle(), WM_KEYDOWN, z.key, 0);
        EXPECT_DOUBLE_EQ(window.scale(), z.scale) << "key " << z.key;
    }
    // b.rzv holds words, so the window shows a message instead of a picture.
    SendMessageW(window.handle(), WM_KEYDOWN, VK_RIGHT, 0);
    settle(window);
    EXPECT_FALSE(window.showsPicture());
    EXPECT_EQ(window.message(), "This protected file holds no picture: b.rzv");
    SendMessageW(window.handle(), WM_KEYDOWN, VK_PRIOR, 0);
    settle(window);
    EXPECT_TRUE(window.showsPicture()) << window.message();
    // a.rzv and b.rzv were protected with different keyrings, yet over the three openings the
    // password was asked for once, without `again`.
    EXPECT_EQ(asked_, std::vector<bool>{false});
    SendMessageW(window.handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(window.closed());
}

TEST_F(ViewerWin32, DraggingMovesAPictureLargerThanTheWindow) {
    // wide.rzv joins a.rzv and b.rzv in the folder; this session is opened from it.
    protect("wide", markedPng(1200, 300));
    ViewSession session(protectedFilesBeside({path("wide.rzv")}), Language::english);
    ViewerWindow window(session, answering({kPassword}));
    ShowWindow(window.handle(), SW_SHOW);
    window.showCurrent();
    settle(window);
    ASSERT_TRUE(window.showsPicture()) << window.message();
    // '1' sets scale 1, so the 1200-pixel width overflows the client area and centring makes
    // placement().left negative.
    SendMessageW(window.handle(), WM_KEYDOWN, '1', 0);
    RECT area;
    GetClientRect(window.handle(), &area);
    ASSERT_LT(area.right, 1200);
    const double centred = (area.right - 1200) / 2.0;
    EXPECT_DOUBLE_EQ(window.placement().left, centred);
    // A drag moves the picture by the mouse's horizontal offset, 30 here. With a client area 800
    // wide, centred is −200 and becomes −170; the move to 900 would give 600, which is held at 0.
    SendMessageW(window.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageW(window.handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 150));
    EXPECT_DOUBLE_EQ(window.placement().left, centred + 30);
    SendMessageW(window.handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(900, 150));
    SendMessageW(window.handle(), WM_LBUTTONUP, 0, MAKELPARAM(900, 150));
    EXPECT_DOUBLE_EQ(window.placement().left, 0); // no further than its left edge
    const Drawn drawn = draw(window);
    const int top = (drawn.height - 300) / 2;
    // With left at 0, the marked pixel (3, 2) lands at x = 3, still centred vertically.
    EXPECT_EQ(drawn.at(3, top + 2), 0x1428DCu); // the marked pixel, where it was dragged
}

TEST(ViewerWicPicture, ComposesAnAnimatedGifFrameByFrame) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SecretText bytes;
    // The GIF bytes go into a SecretText, the type WicPicture is built from.
    bytes.append(kDisposalGif);
    {
        const WicPicture picture(bytes, 0x202020);
        ASSERT_EQ(picture.frameCount(), 3u);
        EXPECT_EQ(picture.width(), 4);
        EXPECT_EQ(picture.height(), 4);
        // Frames are 4 pixels wide at 4 bytes each, so pixel (x, y) starts at byte (y × 4 + x) ×
        // 4; the mask drops the top byte as in Drawn::at.
        auto at = [&](size_t frame, int x, int y) {
            uint32_t pixel;
            std::memcpy(&pixel, picture.pixels(frame) + (y * 4 + x) * 4, 4);
            return pixel & 0xFFFFFF;
        };
        const struct {
            size_t frame;
            int x, y;
            uint32_t colour;
        } cases[] = {
            {0, 1, 1, 0xFF0000}, {1, 0, 0, 0xFF0000}, {1, 1, 1, 0x0000FF},
            {1, 2, 2, 0x0000FF}, {2, 1, 1, 0xFF0000}, // the blue frame's area put back
            {2, 2, 2, 0x008000}, {2, 3, 3, 0x008000},
        };
        for (const auto &c : cases)
            EXPECT_EQ(at(c.frame, c.x, c.y), c.colour)
                << "frame " << c.frame << " at " << c.x << ", " << c.y;
        EXPECT_EQ(picture.delayMs(0), 100u); // none given: ten frames a second
    }
    // The inner block has destroyed the picture before CoUninitialize.
    CoUninitialize();
}

bool runsUnderWine() {
    // Wine's ntdll exports wine_get_version and Windows' does not, so a non-null address means
    // Wine.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(ViewerWicPicture, TurnsAPhotoAsTheCameraSays) {
    // Wine 8's JPEG decoder has a metadata reader but finds nothing under
    // /app1/ifd (WINCODEC_ERR_PROPERTYNOTFOUND); its flip-rotator works.
    if (runsUnderWine())
        GTEST_SKIP() << "Wine's WIC reads no Exif orientation";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const struct {
        char orientation;
        int width, height;
        int blueX, blueY; // inside the blue block, as shown
    } cases[] = {
        {1, 16, 8, 1, 1},  // as stored
        {3, 16, 8, 14, 6}, // turned half round
        {6, 8, 16, 6, 1},  // a quarter clockwise: the block at the top right
        {8, 8, 16, 1, 14}, // a quarter anticlockwise: at the bottom left
        {2, 16, 8, 14, 1}, // mirrored
    };
    // In the 16 × 8 picture, orientation 3 takes (1, 1) to (16 − 2, 8 − 2) = (14, 6); 6 takes (x,
    // y) to (8 − 1 − y, x) = (6, 1); 8 takes it to (y, 16 − 1 − x) = (1, 14); 2 takes it to (15 −
    // x, y) = (14, 1).
    for (const auto &c : cases) {
        SecretText bytes;
        bytes.append(withOrientation(kSmallJpeg, c.orientation));
        const WicPicture picture(bytes, 0x202020);
        ASSERT_TRUE(picture.isPicture()) << int(c.orientation);
        EXPECT_EQ(picture.width(), c.width) << int(c.orientation);
        EXPECT_EQ(picture.height(), c.height) << int(c.orientation);
        // Rows are picture.width() pixels of 4 bytes each, so the turned width decides the offset.
        const uint8_t *blue = picture.pixels() + (c.blueY * picture.width() + c.blueX) * 4;
        EXPECT_GT(blue[0], blue[2])
            << "orientation " << int(c.orientation); // BGRA: more blue than red
    }
    CoUninitialize();
}

TEST_F(ViewerWin32, AnAnimatedGifPlays) {
    // kDisposalGif gives no delays, so each frame lasts the 100 ms checked in
    // ComposesAnAnimatedGifFrameByFrame.
    protect("moving", kDisposalGif);
    ViewSession session(protectedFilesBeside({path("moving.rzv")}), Language::english);
    ViewerWindow window(session, answering({kPassword}));
    ShowWindow(window.handle(), SW_SHOW);
    window.showCurrent();
    settle(window);
    ASSERT_TRUE(window.showsAnimation()) << window.message();
    EXPECT_EQ(window.shownFrame(), 0u);
    // Its timer moves it on: messages are handled until it has.
    const DWORD deadline = GetTickCount() + 30000;
    MSG message;
    while (window.shownFrame() == 0 && GetTickCount() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    EXPECT_NE(window.shownFrame(), 0u);
}

TEST_F(ViewerWin32, AsksAgainAfterAWrongPassword) {
    // The first answer fails, so the asker is called a second time with `again` set; the window is
    // never shown and still opens the picture.
    ViewerWindow window(*session_, answering({"wrong", kPassword}));
    window.showCurrent();
    settle(window);
    EXPECT_EQ(asked_, (std::vector<bool>{false, true}));
    EXPECT_TRUE(window.showsPicture()) << window.message();
}

// Types into the password box once it is there, then presses OK.
void CALLBACK answerTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    // Runs from WM_TIMER dispatch on the test's thread every 50 ms; it does nothing until a window
    // of passwordBoxClass exists, then kills its own timer so the box is answered once.
    HWND box = FindWindowW(passwordBoxClass, nullptr);
    if (!box)
        return;
    KillTimer(nullptr, timer);
    // kPassword is ASCII, so widening each char gives the same text.
    const std::wstring typed(kPassword.begin(), kPassword.end());
    SetDlgItemTextW(box, passwordFieldId, typed.c_str());
    // Posted rather than sent, so OK is handled in the box's own turn of the message loop.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(ViewerWin32, ThePasswordBoxTakesWhatIsTyped) {
    ViewerWindow window(*session_);
    ShowWindow(window.handle(), SW_SHOW);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, answerTheBox);
    window.showCurrent();
    settle(window);
    // Stops the timer in case the box never appeared; otherwise the callback has already killed
    // it.
    KillTimer(nullptr, timer);
    EXPECT_TRUE(window.showsPicture()) << window.message();
    EXPECT_EQ(FindWindowW(passwordBoxClass, nullptr), nullptr);
}

TEST_F(ViewerWin32, AnswersWhileTheKeyIsDerived) {
    // The session's derivations go through `held`; between waitUntilRunning() and release() the
    // window is expected to be busy.
    auto held = std::make_shared<viewer_test::HeldDerivation>();
    ViewSession session(protectedFilesBeside({path("a.rzv")}), Language::english,
                        viewer_test::HeldDerivation::derivation(held));
    ViewerWindow window(session, answering({kPassword}));
    ShowWindow(window.handle(), SW_SHOW);
    window.showCurrent();
    held->waitUntilRunning();
    EXPECT_TRUE(window.busy());
    EXPECT_EQ(window.message(), "Decrypting…");
    // Messages are handled meanwhile; going on is ignored while the worker reads the session.
    SendMessageW(window.handle(), WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(window.handle(), WM_KEYDOWN, VK_ADD, 0);
    wchar_t title[200] = {};
    GetWindowTextW(window.handle(), title, 200);
    // The title still names a.rzv, so VK_RIGHT did not move on.
    EXPECT_EQ(std::wstring(title), L"a.rzv (1/2) - Rozorav Viewer");
    const Drawn drawn = draw(window);
    bool text = false;
    // Any pixel off the background in a 200 × 40 box around the centre counts as the drawn
    // message.
    for (int x = drawn.width / 2 - 100; x < drawn.width / 2 + 100 && !text; ++x)
        for (int y = drawn.height / 2 - 20; y < drawn.height / 2 + 20 && !text; ++y)
            text = drawn.at(x, y) != 0x202020u;
    EXPECT_TRUE(text) << "no text in the middle of the window";
    held->release();
    // Once the derivation is let go, the picture arrives as in the other tests.
    settle(window);
    EXPECT_TRUE(window.showsPicture()) << window.message();
    EXPECT_EQ(window.pictureSize().width, 40);
}

TEST_F(ViewerWin32, ClosingWhileTheKeyIsDerivedDropsThePicture) {
    // Both passes close with Escape while the derivation is held; the first waits for it to finish
    // before destroying the window, the second destroys the window at once.
    for (const bool waitForTheDerivation : {true, false}) {
        SCOPED_TRACE(waitForTheDerivation ? "the derivation ends before the window goes"
                                          : "the window goes at once");
        auto held = std::make_shared<viewer_test::HeldDerivation>();
        ViewSession session(protectedFilesBeside({path("a.rzv")}), Language::english,
                            viewer_test::HeldDerivation::derivation(held));
        // asked_ belongs to the fixture, so it is cleared for each pass.
        asked_.clear();
        auto window = std::make_unique<ViewerWindow>(session, answering({kPassword}));
        ShowWindow(window->handle(), SW_SHOW);
        window->showCurrent();
        held->waitUntilRunning();
        SendMessageW(window->handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(window->closed());
        held->release();
        if (waitForTheDerivation) {
            const DWORD deadline = GetTickCount() + 120000;
            while (!held->finished() && GetTickCount() < deadline)
                Sleep(10);
            // Even with the derivation finished, a closed window must not show the picture.
            EXPECT_FALSE(window->showsPicture());
        }
        window.reset(); // waits for the worker still at work; its result is dropped
        EXPECT_TRUE(held->finished());
        MSG message;
        // Any messages still queued are drained before the next pass.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

} // namespace
