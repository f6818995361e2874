// The Win32 main window's pictures: decoded once into bitmaps, painted into
// the window's buffer, the animated ones moved on by timers.
#include "kernel/core/readable_colour.h"
#include "kernel/core/window_policy.h"
#include "kernel/win32/main_window.h"
#include "kernel/win32/window_parts.h"

#include <algorithm>

namespace kcore {

// Tiles of a picture, premultiplied for AlphaBlend (GIF pixels are opaque or clear).
HBITMAP toBitmap(const GifPicture &picture, const GifFrame &frame) {
    // Builds a 32-bit DIB section of the picture's size and copies the frame into it. A pixel
    // whose alpha byte is 0 becomes all zeros, and any other is copied unchanged. The result is
    // null when the section cannot be made, and frame.argb must hold no more than width×height
    // pixels.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto *out = static_cast<uint32_t *>(bits);
    for (size_t i = 0; i < frame.argb.size(); ++i)
        out[i] = (frame.argb[i] >> 24) ? frame.argb[i] : 0;
    return bitmap;
}

// Draws the sw×sh bitmap stretched into w×h at (x,y), blending each pixel's own alpha over what dc
// holds. source is a scratch DC whose former bitmap is put back, so the caller can reuse or delete
// it. A null bitmap or an empty target draws nothing.
void blend(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int w, int h, int sw, int sh) {
    if (!bitmap || w <= 0 || h <= 0)
        return;
    HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION how{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, w, h, source, 0, 0, sw, sh, how);
    SelectObject(source, old);
}

// Each icon is decoded and only its first frame used; pictures with no frames are skipped. An icon
// 16 pixels wide or less becomes the small icon, anything larger the big one, so a later icon of
// the same kind replaces an earlier one.
void MainWindow::setIcons(const std::vector<kc_picture> &icons) {
    for (const kc_picture &p : icons) {
        const GifPicture icon = decodeGif({p.data, p.size});
        if (icon.frames.empty())
            continue;
        HBITMAP colour = toBitmap(icon, icon.frames.front());
        HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, colour};
        if (HICON h = CreateIconIndirect(&info))
            SendMessageW(window_, WM_SETICON, icon.width <= 16 ? ICON_SMALL : ICON_BIG,
                         reinterpret_cast<LPARAM>(h));
        // CreateIconIndirect copies the bitmaps, so both are freed here whether or not the icon
        // was made.
        DeleteObject(mask);
        DeleteObject(colour);
    }
}

// Turns each unit's normal and lit pictures into bitmaps once. The map is keyed by the unit's
// address, so units_ must not move its elements after this.
void MainWindow::decodePictures() {
    for (Unit &u : units_) {
        if (u.picture.frames.empty() && u.litPicture.frames.empty())
            continue;
        auto f = std::make_unique<Frames>();
        f->width = u.picture.width;
        f->height = u.picture.height;
        for (const GifFrame &frame : u.picture.frames) {
            f->normal.push_back(toBitmap(u.picture, frame));
            // GIF delays are in hundredths of a second, so 5 gives 50 ms. Anything below
            // policy::kShortestFrameMs, including a delay of 0, is raised to it.
            f->delaysMs.push_back(std::max(policy::kShortestFrameMs, frame.delayCentiseconds * 10));
        }
        f->litWidth = u.litPicture.width;
        f->litHeight = u.litPicture.height;
        for (const GifFrame &frame : u.litPicture.frames)
            f->lit.push_back(toBitmap(u.litPicture, frame));
        frames_[&u] = std::move(f);
    }
}

// at is the unit's full box, which can reach past the clip region set by paint, so a picture cut
// by its parent keeps its origin.
void MainWindow::paintUnit(HDC dc, const Unit &u, const Box &at) {
    const auto f = frames_.find(&u);
    const Frames *frames = f == frames_.end() ? nullptr : f->second.get();
    HDC source = CreateCompatibleDC(dc);
    RECT r{at.left, at.top, at.left + at.width, at.top + at.height};
    switch (u.def.type) {
    case KC_TYPE_PICTURE:
        if (frames && !frames->normal.empty()) {
            HBITMAP b = frames->normal[frames->current];
            // Display mode 1 stretches the frame to the box. Mode 2 centres it at its own size, so
            // a 60-pixel picture in a 100-pixel box starts 20 pixels in. Any other mode draws it
            // at its own size from the top-left.
            if (u.def.display_mode == 1)
                blend(dc, source, b, at.left, at.top, at.width, at.height, frames->width,
                      frames->height);
            else if (u.def.display_mode == 2)
                blend(dc, source, b, at.left + (at.width - frames->width) / 2,
                      at.top + (at.height - frames->height) / 2, frames->width, frames->height,
                      frames->width, frames->height);
            else
                blend(dc, source, b, at.left, at.top, frames->width, frames->height, frames->width,
                      frames->height);
        }
        break;
    case KC_TYPE_BUTTON:
        if (frames) {
            // A button shows its lit picture while hovered or held, if it has one; both states use
            // only the first frame.
            const bool lit = (hover_ == u.def.id || pressed_ == u.def.id) && !frames->lit.empty();
            if (lit)
                blend(dc, source, frames->lit.front(), at.left, at.top, frames->litWidth,
                      frames->litHeight, frames->litWidth, frames->litHeight);
            else if (!frames->normal.empty())
                blend(dc, source, frames->normal.front(), at.left, at.top, frames->width,
                      frames->height, frames->width, frames->height);
        }
        break;
    case KC_TYPE_LABEL: {
        // A label fills its box, by default with the system button face colour, and centres one
        // line of text in it.
        HBRUSH back = CreateSolidBrush(colourOf(u.backColour, GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &r, back);
        DeleteObject(back);
        const COLORREF ink = colourOf(u.def.text_colour, GetSysColor(COLOR_BTNTEXT));
        SetTextColor(dc, ink);
        const std::wstring caption = displayed(u.text);
        DrawTextW(dc, caption.c_str(), int(caption.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The dotted ring marks the tab-focused label, and only while the window itself has the
        // keyboard.
        if (focusedLabel_ == u.def.id && GetFocus() == window_) {
            HPEN pen = CreatePen(PS_DOT, 1, ink);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            SetBkMode(dc, TRANSPARENT);
            Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
        }
        break;
    }
    case KC_TYPE_TRANSPARENT_LABEL: {
        // No fill is drawn: the text goes left-aligned over whatever lies beneath.
        SetTextColor(dc, colourOf(u.def.text_colour, GetSysColor(COLOR_BTNTEXT)));
        const std::wstring text = displayed(u.text);
        DrawTextW(dc, text.c_str(), int(text.size()), &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        break;
    }
    default:
        break;
    }
    DeleteDC(source);
}

// Paints the background brush, then the window unit's picture, then every shown unit in
// paintOrder_. units_ must not be empty, and its front is taken as the window unit.
void MainWindow::paint(HDC dc, const RECT &client) {
    FillRect(dc, &client, background_);
    const Unit &self = units_.front();
    if (auto f = frames_.find(&self); f != frames_.end() && !f->second->normal.empty()) {
        // One tiled fill, across the width from the top edge, unscaled.
        const Frames &frames = *f->second;
        HDC source = CreateCompatibleDC(dc);
        // Against a shorter client the tile is cropped, not squashed, because source and target
        // heights are both h. A 300-wide client with a 128-wide picture gets tiles at x 0, 128 and
        // 256.
        const int h = std::min<int>(client.bottom, frames.height);
        for (int x = 0; x < client.right && frames.width > 0; x += frames.width)
            blend(dc, source, frames.normal.front(), x, 0, frames.width, h, frames.width, h);
        DeleteDC(source);
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    for (const Unit *u : paintOrder_) {
        // Edit boxes are child windows and paint themselves.
        if (!shown(*u) || u->edit)
            continue;
        const Box at = absolute(*u);
        if (at.width <= 0 || at.height <= 0)
            continue;
        // A child never paints outside its parent.
        HRGN clip = CreateRectRgn(at.left, at.top, at.left + at.width, at.top + at.height);
        SelectClipRgn(dc, clip);
        Box full = at;
        if (u->def.parent != 0) {
            // Pictures keep their own origin when the parent cuts them.
            Box unclipped{u->geometry.left, u->geometry.top, std::max(0, u->geometry.width),
                          std::max(0, u->geometry.height)};
            // Adds the offset of each ancestor up to the window unit: a child at (10,5) in a
            // parent at (100,50) ends at (110,55).
            for (const Unit *p = unitById(u->def.parent); p && p->def.id != KC_WINDOW_UNIT;
                 p = unitById(p->def.parent)) {
                unclipped.left += p->geometry.left;
                unclipped.top += p->geometry.top;
            }
            full = unclipped;
        }
        paintUnit(dc, *u, full);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    SelectObject(dc, oldFont);
}

// Only picture units with more than one frame animate. Each gets a timer whose id is
// kFirstAnimationTimer plus the unit's index, first firing after frame 0's delay.
void MainWindow::startAnimations() {
    for (size_t i = 0; i < units_.size(); ++i) {
        auto f = frames_.find(&units_[i]);
        if (f != frames_.end() && units_[i].def.type == KC_TYPE_PICTURE &&
            f->second->normal.size() > 1)
            SetTimer(window_, kFirstAnimationTimer + i, UINT(f->second->delaysMs[0]), nullptr);
    }
}

// Steps to the next frame, wrapping so that frame 2 of 3 goes to 0, and repaints just the unit's
// box. It then re-arms the same timer id with the new frame's delay, so each frame keeps its own
// length.
void MainWindow::advance(size_t index) {
    if (index >= units_.size())
        return;
    auto f = frames_.find(&units_[index]);
    if (f == frames_.end())
        return;
    Frames &frames = *f->second;
    frames.current = (frames.current + 1) % frames.normal.size();
    const Box at = absolute(units_[index]);
    const RECT r{at.left, at.top, at.left + at.width, at.top + at.height};
    InvalidateRect(window_, &r, FALSE);
    SetTimer(window_, kFirstAnimationTimer + index, UINT(frames.delaysMs[frames.current]), nullptr);
}

} // namespace kcore
