// What the files of the Win32 main window share: the window classes, the
// messages it posts itself, the eye of the password box, the pictures'
// bitmaps and the small rules about units.
#pragma once

#include "kernel/win32/main_window.h"
#include "kernel/win32/win_unit.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kcore {

inline constexpr wchar_t kWindowClass[] = L"RozoravWindow";
inline constexpr wchar_t kEyeClass[] = L"RozoravEye";

inline constexpr UINT_PTR kFirstAnimationTimer = 100;
inline constexpr UINT kNoteFirstPaint = WM_APP + 1;
inline constexpr UINT kDropReady = WM_APP + 2;

// Files dropped, on their way to the loop (kDropReady's lParam owns one).
struct PendingDrop {
    uint32_t unit;
    std::vector<std::string> paths;
    POINT at;
};

// A unit's colour, or `fallback` for the default colour.
COLORREF colourOf(uint32_t value, COLORREF fallback);
// A GBK (or GB18030) text as the window shows it.
std::wstring displayed(std::string_view gbk);
// Widgets that follow the pointer without a button held, as the Qt window's do.
bool tracksPointer(const Unit &u);
// Dragging these moves the window, like a system title bar.
bool movesWindow(const Unit &u);
// The program's mask of the buttons held: left 1, right 2, middle 4.
int32_t buttonsOf(WPARAM keys);

// The eye of a secret edit box (window_eye.cpp): its window procedure, and
// showing or hiding the box's content.
LRESULT CALLBACK eyeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
void showSecret(HWND edit, bool show);
// Puts an eye at the right end of `edit`, its content hidden.
void addEye(HWND edit);

// The pictures (window_pictures.cpp): a frame as a premultiplied bitmap, and
// drawing one stretched with its transparency.
HBITMAP toBitmap(const GifPicture &picture, const GifFrame &frame);
void blend(HDC dc, HDC source, HBITMAP bitmap, int x, int y, int w, int h, int sw, int sh);

// The decoded frames of one picture unit, with the state of its animation.
struct MainWindow::Frames {
    std::vector<HBITMAP> normal;
    std::vector<int> delaysMs;
    std::vector<HBITMAP> lit;
    size_t current = 0;
    int width = 0, height = 0, litWidth = 0, litHeight = 0;
    ~Frames() {
        for (HBITMAP b : normal)
            DeleteObject(b);
        for (HBITMAP b : lit)
            DeleteObject(b);
    }
};

} // namespace kcore
