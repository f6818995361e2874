// rozorav-view FILE...: shows protected pictures without writing them out.
// Nothing of the session is kept: no settings, no recent files.
#include "viewer/core/file_list.h"
#include "viewer/core/view_session.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/win32/win_viewer_window.h"

#include "platform.h"
#include "strong/secret.h"
#include "wide_text.h"

#include <windows.h>

namespace {

// Converts the UTF-8 text for a message box with no owner; a text that fails to convert shows as
// an empty box.
void tell(const std::string &utf8) {
    const std::wstring text = rozorav::wide::toWide(utf8, rozorav::wide::kUtf8).value_or(L"");
    MessageBoxW(nullptr, text.c_str(), L"Rozorav", MB_OK | MB_ICONINFORMATION);
}

} // namespace

int main(int argc, char **argv) {
    using namespace rozorav::viewer;
    const rozorav::Language language = rozorav::windowLanguage();
    // The paths as Windows has them, in UTF-8.
    const auto arguments = rozorav::jobs::commandLine(argc, argv);
    // A command line that cannot be read counts as no files, so it ends with the usage text and
    // status 2.
    const std::vector<std::string> given = arguments ? filesGiven(*arguments)
                                                     : std::vector<std::string>();
    if (given.empty()) {
        tell(viewerText(language, ViewerText::usage));
        return 2;
    }
    if (!rozorav::protect::strong::sodiumReady()) {
        tell(rozorav::jobs::message(language, rozorav::jobs::Text::cryptoUnavailable));
        return 3;
    }
    // The window and the password box live on this thread; a failed COM start ends with status 3
    // and no message.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 3;
    int status = 0;
    {
        ViewSession session(protectedFilesBeside(given), language);
        // The third argument makes closing the window post the quit message that ends the loop
        // below.
        ViewerWindow window(session, {}, true);
        ShowWindow(window.handle(), SW_SHOWDEFAULT);
        UpdateWindow(window.handle());
        window.showCurrent();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // WM_QUIT's wParam is the exit code; the window's own close posts 0.
        status = int(message.wParam);
    }
    CoUninitialize();
    return status;
}
