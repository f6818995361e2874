/*
 * Creates the one QApplication the window needs, runs its event loop and ends the process.
 * ensureApplication must succeed before runMessageLoop. endProcess deletes the application,
 * flushes every C stream and exits with the given code.
 */
#include "kernel/core/message_loop.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "language.h"

#include <cstdio>
#include <cstdlib>

namespace kcore {

bool ensureApplication(std::string *why) {
    if (QApplication::instance())
        return true;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        *why = "Rozorav needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set.";
        return false;
    }
    // QApplication requires argc and argv to stay valid for its whole lifetime, so they are static
    // rather than locals.
    static int argc = 1;
    static char name[] = "rozorav";
    static char *argv[] = {name, nullptr};
    auto *app = new QApplication(argc, argv);
    // Closing the last window does not quit the loop; ending is left to explicit calls.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's dialogs and buttons speak the window's language: Chinese, its own,
    // or English, Qt's own.
    if (rozorav::windowLanguage() == rozorav::Language::chinese) {
        auto *translator = new QTranslator(app);
        if (translator->load(QStringLiteral("qtbase_zh_CN"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
    }
    return true;
}

int runMessageLoop() {
    return QApplication::exec();
}

void endProcess(int code) {
    delete QApplication::instance();
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace kcore
