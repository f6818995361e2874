// rozorav-view FILE...: shows protected pictures without writing them out.
// Nothing of the session is kept: no settings, no recent files.
#include "viewer/core/file_list.h"
#include "viewer/core/view_session.h"
#include "viewer/core/viewer_texts.h"
#include "viewer/qt/viewer_window.h"

#include "strong/secret.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    using namespace rozorav::viewer;
    const rozorav::Language language = rozorav::windowLanguage();
    // The paths as the file system takes them, not as Qt would decode them.
    const std::vector<std::string> given = filesGiven({argv + 1, argv + argc});
    if (given.empty()) {
        std::fprintf(stderr, "%s\n", viewerText(language, ViewerText::usage).c_str());
        return 2;
    }
    if (!rozorav::protect::strong::sodiumReady()) {
        std::fprintf(
            stderr, "%s\n",
            rozorav::jobs::message(language, rozorav::jobs::Text::cryptoUnavailable).c_str());
        return 3;
    }
    QApplication app(argc, argv);
    ViewSession session(protectedFilesBeside(given), language);
    ViewerWindow window(session);
    window.show();
    QTimer::singleShot(0, &window, &ViewerWindow::showCurrent);
    return app.exec();
}
