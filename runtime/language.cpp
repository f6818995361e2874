/*
 * Chooses the user's language from a locale name, and keeps a process-wide choice that overrides
 * the system for the window.
 */
#include "language.h"

namespace rozorav {

namespace {
// Empty means no choice, so windowLanguage asks the system on every call.
std::optional<Language> gChosen;
} // namespace

// The system's answer, in language_posix.cpp or language_win32.cpp.
Language systemWindowLanguage();

Language windowLanguage() {
    return gChosen ? *gChosen : systemWindowLanguage();
}

void chooseWindowLanguage(std::optional<Language> language) {
    gChosen = language;
}

Language toolLanguageForLocale(std::string_view locale) {
    return locale.starts_with("zh") ? Language::chinese : Language::english;
}

Language windowLanguageForLocale(std::string_view locale) {
    // Example: "C.UTF-8" gives Chinese, while "en_US.UTF-8" falls through to the tool rule and
    // gives English.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return Language::chinese;
    return toolLanguageForLocale(locale);
}

} // namespace rozorav
