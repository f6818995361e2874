/*
 * Shows a modal password box with its own message loop and returns what was typed. askPassword
 * passes a BoxState as the creation parameter, and boxProcedure keeps it in the window's user
 * data. OK copies the field into it; OK, Cancel or closing sets done, which ends the loop. The
 * loop dispatches every message of the thread, so other windows keep painting while the owner is
 * disabled, and a WM_QUIT met here is posted again for the caller's loop.
 */
#include "viewer/win32/password_box.h"

#include "viewer/core/viewer_texts.h"

#include "secret_text.h"
#include "wide_text.h"

#include <vector>

namespace rozorav::viewer {
namespace {

// Shared between askPassword and boxProcedure; password stays nullopt unless OK was pressed.
struct BoxState {
    bool done = false;
    std::optional<std::string> password;
};

std::wstring wideText(Language language, ViewerText what) {
    return wide::toWide(viewerText(language, what), wide::kUtf8).value_or(L"");
}

// Takes the field's text as UTF-8 and wipes every buffer on the way.
std::optional<std::string> takeField(HWND field) {
    // The length leaves out the terminator, hence the one extra wchar_t for GetWindowTextW.
    const int length = GetWindowTextLengthW(field);
    std::vector<wchar_t> typed(size_t(length) + 1);
    GetWindowTextW(field, typed.data(), length + 1);
    std::optional<std::string> utf8 =
        wide::fromWide(std::wstring_view(typed.data(), size_t(length)), wide::kUtf8);
    jobs::wipe(typed.data(), typed.size() * sizeof(wchar_t));
    // The field's own text: overwritten before it goes.
    std::wstring blank(size_t(length), L' ');
    SetWindowTextW(field, blank.c_str());
    SetWindowTextW(field, L"");
    // A text that does not convert gives an empty password, not nullopt, so OK is never read as
    // giving up.
    return utf8 ? utf8 : std::optional<std::string>(std::string());
}

LRESULT CALLBACK boxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_NCCREATE stores it; earlier messages go to DefWindowProcW untouched.
    auto *state = reinterpret_cast<BoxState *>(GetWindowLongPtrW(box, GWLP_USERDATA));
    switch (message) {
    // lpCreateParams is the BoxState that askPassword hands to CreateWindowExW; the break lets
    // DefWindowProcW finish the creation.
    case WM_NCCREATE:
        SetWindowLongPtrW(box, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        break;
    case WM_COMMAND:
        // Enter also arrives here as IDOK and Escape as IDCANCEL, through IsDialogMessageW in the
        // loop.
        if (LOWORD(wParam) == IDOK && state) {
            state->password = takeField(GetDlgItem(box, passwordFieldId));
            state->done = true;
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL && state) {
            state->done = true;
            return 0;
        }
        break;
    // Returns without DefWindowProcW so the box is not destroyed here; askPassword destroys it
    // after its loop.
    case WM_CLOSE:
        if (state)
            state->done = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

void registerBoxClass(HINSTANCE instance) {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = boxProcedure;
    kind.hInstance = instance;
    kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = passwordBoxClass;
    RegisterClassExW(&kind); // a second registration fails harmlessly
}

HWND child(HWND box, const wchar_t *kind, const std::wstring &text, DWORD style, int id, int x,
           int y, int width, int height) {
    // The id travels as the menu handle, as child controls take it, so GetDlgItem finds the field.
    HWND control =
        CreateWindowExW(kind == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, kind, text.c_str(),
                        WS_CHILD | WS_VISIBLE | style, x, y, width, height, box,
                        reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return control;
}

} // namespace

std::optional<std::string> askPassword(HWND owner, Language language, bool again) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    registerBoxClass(instance);
    BoxState state;
    // A 360 by 120 client area, grown by AdjustWindowRectEx to the outer size, so the controls
    // placed between 12 and 348 across fit.
    RECT area{0, 0, 360, 120};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&area, style, FALSE, WS_EX_DLGMODALFRAME);
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, passwordBoxClass,
                               wideText(language, ViewerText::passwordTitle).c_str(), style,
                               CW_USEDEFAULT, CW_USEDEFAULT, area.right - area.left,
                               area.bottom - area.top, owner, nullptr, instance, &state);
    if (!box)
        return std::nullopt;
    child(box, L"STATIC",
          wideText(language, again ? ViewerText::passwordAgain : ViewerText::passwordPrompt), 0, -1,
          12, 12, 336, 20);
    HWND field = child(box, L"EDIT", L"", WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                       passwordFieldId, 12, 38, 336, 24);
    child(box, L"BUTTON", wideText(language, ViewerText::ok), WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
          176, 80, 80, 28);
    child(box, L"BUTTON", wideText(language, ViewerText::cancel), WS_TABSTOP, IDCANCEL, 268, 80, 80,
          28);
    // Disabling the owner makes the box modal; it is enabled again before the box is destroyed so
    // activation returns to it.
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetFocus(field);
    MSG message;
    bool quit = false;
    while (!state.done) {
        // Zero means WM_QUIT and -1 an error; either ends the loop as a refusal.
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        if (!IsDialogMessageW(box, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (owner) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    DestroyWindow(box);
    if (quit) {
        PostQuitMessage(int(message.wParam)); // for the loop that waits for it
        // Anything typed before the quit is wiped and dropped.
        if (state.password)
            jobs::wipe(state.password->data(), state.password->size());
        return std::nullopt;
    }
    return state.password;
}

} // namespace rozorav::viewer
