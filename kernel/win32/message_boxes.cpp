/*
 * Shows plain message boxes, yes/no questions and custom boxes of two or three buttons built from
 * an in-memory dialog template. Each public function first checks the answerer; when one is set,
 * it receives the text and button labels and returns a button index instead of any window opening.
 * For the custom boxes, askOffer passes an OfferLayout to offerProc by pointer. On WM_INITDIALOG,
 * layOut builds the label and buttons in pixels from the system message font, and the returned
 * control ID is mapped back to a button index. Opening a chosen file or folder goes through the
 * replaceable path opener, which falls back to the shell's "open" verb.
 */
#include "kernel/win32/message_boxes.h"
#include "kernel/core/kernel_texts.h"

#include "kernel/win32/win_path_parts.h"
#include "kernel/win32/win_text.h"

#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kcore {
namespace {

constexpr wchar_t kTitle[] = L"Rozorav";

// A function-local static, so it exists on first use from any caller; while it holds an empty
// function, the real boxes are shown.
MessageBoxAnswerer &answerer() {
    static MessageBoxAnswerer a;
    return a;
}

PathOpener &pathOpener() {
    static PathOpener opener;
    return opener;
}

// A replaced opener takes over completely. Otherwise ShellExecuteW reports success with a value
// above 32, so an error code such as 2 gives false.
bool openPath(const std::wstring &path) {
    if (pathOpener())
        return pathOpener()(path);
    const auto result = reinterpret_cast<intptr_t>(
        ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// A parentless box still keeps the program's other windows from being used.
UINT modality(HWND parent) {
    return parent ? MB_APPLMODAL : MB_TASKMODAL;
}

// ---- The boxes of several choices: a dialog template with no controls, laid
// out in pixels once its font is known. The last button closes (IDCANCEL): it
// is the default, and Escape's.

enum : int { kOpenFileId = 100, kOpenFolderId = 101, kChoiceId = 102 };

// One custom box's content. `ids` runs parallel to `buttons`, and the dialog procedure only reads
// it. `font` is created by layOut and deleted on WM_DESTROY.
struct OfferLayout {
    std::wstring text;
    std::vector<std::wstring> buttons;
    std::vector<int> ids; // one per button, the last IDCANCEL
    HFONT font = nullptr;
};

// Uses the user's configured message-box font when the metrics can be read, otherwise the stock
// GUI font.
HFONT messageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// DT_CALCRECT measures without drawing. The width is capped at `maxWidth` and longer text wraps,
// so the returned height grows with the number of lines.
SIZE textSize(HWND window, HFONT font, const std::wstring &text, int maxWidth) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, maxWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// Sizes scale from 96-dpi units through `px`, e.g. at 144 dpi px(16) is 24. Each button is at
// least px(75) wide, or its label plus px(24).
void layOut(HWND box, OfferLayout &layout) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const auto px = [dpi](int at96) { return MulDiv(at96, dpi, 96); };

    layout.font = messageFont();
    const int margin = px(16), gap = px(8);
    const SIZE text = textSize(box, layout.font, layout.text, px(420));
    int buttonHeight = px(23);
    std::vector<int> widths;
    for (const std::wstring &label : layout.buttons) {
        const SIZE s = textSize(box, layout.font, label, px(1000));
        widths.push_back(std::max<int>(px(75), s.cx + px(24)));
        buttonHeight = std::max<int>(buttonHeight, s.cy + px(10));
    }
    // n buttons need n-1 gaps. At 96 dpi, widths 75, 90 and 75 give a row of 16 + 240 = 256.
    int row = gap * static_cast<int>(widths.size() - 1);
    for (int w : widths)
        row += w;
    const int clientWidth = std::max<int>(text.cx, row) + 2 * margin;
    const int clientHeight = margin + text.cy + margin + buttonHeight + margin;

    HWND label = CreateWindowExW(0, L"STATIC", layout.text.c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin, margin,
                                 text.cx, text.cy, box, nullptr, nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(layout.font), FALSE);
    const std::vector<int> &ids = layout.ids;
    // Buttons are right-aligned: the row starts where it will end exactly one margin from the
    // right edge.
    int x = clientWidth - margin - row;
    const int y = clientHeight - margin - buttonHeight;
    for (size_t i = 0; i < widths.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        // Only the close button is drawn as default, matching the DM_SETDEFID sent in
        // WM_INITDIALOG.
        style |= ids[i] == IDCANCEL ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // WS_GROUP on the first button makes all the buttons one group for arrow-key navigation.
        if (i == 0)
            style |= WS_GROUP;
        HWND button = CreateWindowExW(
            0, L"BUTTON", layout.buttons[i].c_str(), style, x, y, widths[i], buttonHeight, box,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])), nullptr, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(layout.font), FALSE);
        x += widths[i] + gap;
    }

    // Turns the client size into a window size, adding the caption and frame implied by the
    // dialog's actual styles.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred over the owner, or on its monitor's work area without one.
    RECT over{};
    HWND owner = GetWindow(box, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The monitor is taken from the owner when there is one, otherwise from the box itself.
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : box, MONITOR_DEFAULTTOPRIMARY), &monitor);
    if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &over))
        over = monitor.rcWork;
    // The clamp keeps the box inside the work area, and std::max keeps the upper bound at least
    // the lower one when the box is wider than that area. Example: work area 0..1920, width 400,
    // owner spanning 1800..2200 gives a centre of 1800, clamped to 1520.
    const int left = std::clamp<int>((over.left + over.right - width) / 2, monitor.rcWork.left,
                                     std::max(monitor.rcWork.left, monitor.rcWork.right - width));
    const int top = std::clamp<int>((over.top + over.bottom - height) / 2, monitor.rcWork.top,
                                    std::max(monitor.rcWork.top, monitor.rcWork.bottom - height));
    SetWindowPos(box, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Dialog procedure of the custom boxes; its layout pointer lives in DWLP_USER from WM_INITDIALOG
// on.
INT_PTR CALLBACK offerProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto *layout = reinterpret_cast<OfferLayout *>(lParam);
        // Stored so WM_COMMAND and WM_DESTROY can reach the layout; before this, DWLP_USER reads 0
        // and those handlers do nothing.
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        SetWindowTextW(box, kTitle);
        layOut(box, *layout);
        // Enter, as for every other message, only closes.
        SendMessageW(box, DM_SETDEFID, IDCANCEL, 0);
        SetFocus(GetDlgItem(box, IDCANCEL));
        // FALSE because focus was set explicitly above; TRUE would let the dialog manager move it
        // to the first tab stop.
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const auto *layout = reinterpret_cast<OfferLayout *>(GetWindowLongPtrW(box, DWLP_USER));
        // Only this box's own IDs end it. Escape and the close box send IDCANCEL, which is always
        // the last ID, so they count as the close button.
        if (layout && std::find(layout->ids.begin(), layout->ids.end(), id) != layout->ids.end()) {
            EndDialog(box, id);
            return TRUE;
        }
        break;
    }
    case WM_DESTROY: {
        auto *layout = reinterpret_cast<OfferLayout *>(GetWindowLongPtrW(box, DWLP_USER));
        // Nulled after deletion, so a second WM_DESTROY pass does not delete the font twice.
        if (layout && layout->font) {
            DeleteObject(layout->font);
            layout->font = nullptr;
        }
        break;
    }
    }
    // FALSE leaves every other message to the default dialog processing.
    return FALSE;
}

// The index of the button chosen; the last (close) when closed otherwise.
int askOffer(HWND parent, OfferLayout layout) {
    // DLGTEMPLATE, then empty menu and class, then the title; DWORD-aligned.
    struct alignas(DWORD) Template {
        // The static_assert below checks that the three WORDs start right after the header, with
        // no padding, as the template format needs.
        DLGTEMPLATE head;
        WORD menu = 0, windowClass = 0, title = 0;
    } t{};
    static_assert(sizeof(DLGTEMPLATE) == 18 && offsetof(Template, menu) == 18);
    t.head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    // Dialog-unit placeholders only; layOut's SetWindowPos replaces the size in pixels.
    t.head.cx = 200;
    t.head.cy = 60;
    // `layout` stays in this frame for the whole modal loop, so the pointer handed to offerProc
    // stays valid until the box ends.
    const INT_PTR chosen = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &t.head, parent,
                                                   offerProc, reinterpret_cast<LPARAM>(&layout));
    const auto at = std::find(layout.ids.begin(), layout.ids.end(), static_cast<int>(chosen));
    // Maps the returned ID to its index. A -1 from a failed dialog, or any unknown ID, gives the
    // last index: with ids {100, 101, IDCANCEL}, -1 yields 2.
    return static_cast<int>((at != layout.ids.end() ? at : layout.ids.end() - 1) -
                            layout.ids.begin());
}

} // namespace

void showMessage(HWND parent, std::string_view gbk) {
    const std::wstring text = fromGbk(gbk);
    if (answerer()) {
        // The answerer's returned index is ignored, since OK is the only choice.
        answerer()({text, {fromGbk(kernelText(KernelText::Ok))}});
        return;
    }
    MessageBoxW(parent, text.c_str(), kTitle, MB_OK | modality(parent));
}

bool askYesNo(HWND parent, const std::wstring &question) {
    // Index 0 is Yes; any other value, including one out of range, counts as No, as MB_DEFBUTTON2
    // makes No the default of the real box.
    if (answerer())
        return answerer()({question,
                           {fromGbk(kernelText(KernelText::Yes)),
                            fromGbk(kernelText(KernelText::No))}}) == 0;
    return MessageBoxW(parent, question.c_str(), kTitle,
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | modality(parent)) == IDYES;
}

void offerToOpen(HWND parent, std::string_view gbk, std::string_view pathGb18030) {
    OfferLayout layout{fromGbk(gbk),
                       {fromGbk(kernelText(KernelText::OpenPicture)),
                        fromGbk(kernelText(KernelText::OpenFolder)),
                        fromGbk(kernelText(KernelText::Close))},
                       {kOpenFileId, kOpenFolderId, IDCANCEL}};
    // Only one branch runs, so `layout` is moved from only when no answerer reads it.
    const int chosen = answerer() ? answerer()({layout.text, layout.buttons})
                                  : askOffer(parent, std::move(layout));
    // Index 0 opens the file and 1 its folder; the close index and anything else return without
    // opening.
    if (chosen != 0 && chosen != 1)
        return;
    const auto file = absolutePath(pathGb18030);
    // A path that cannot be made absolute is dropped without telling the user.
    if (!file)
        return;
    const std::wstring opening = chosen == 0 ? *file : partsOf(*file).folder;
    // With no program for the file's type, nothing would happen: the user is told.
    if (!openPath(opening)) {
        // The path that failed is substituted into the translated warning text.
        const std::wstring text =
            kcore::fillIn<wchar_t>(fromGbk(kernelText(KernelText::CannotOpen)), opening);
        if (answerer())
            answerer()({text, {fromGbk(kernelText(KernelText::Ok))}});
        else
            MessageBoxW(parent, text.c_str(), kTitle, MB_OK | MB_ICONWARNING | modality(parent));
    }
}

bool offerChoice(HWND parent, std::string_view gbk, std::string_view choiceGbk) {
    OfferLayout layout{fromGbk(gbk),
                       {fromGbk(choiceGbk), fromGbk(kernelText(KernelText::Ok))},
                       {kChoiceId, IDCANCEL}};
    const int chosen = answerer() ? answerer()({layout.text, layout.buttons})
                                  : askOffer(parent, std::move(layout));
    // True only for index 0, the `choiceGbk` button; OK, Escape and the close box give 1.
    return chosen == 0;
}

void setMessageBoxAnswerer(MessageBoxAnswerer a) {
    answerer() = std::move(a);
}

void setPathOpener(PathOpener opener) {
    pathOpener() = std::move(opener);
}

} // namespace kcore
