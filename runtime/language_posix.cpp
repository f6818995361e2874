#include "language.h"

#include <cstdlib>

namespace rozorav {
namespace {

// The locale that names the messages' language, as setlocale would choose it.
std::string_view messagesLocale() {
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

} // namespace

Language languageFromEnvironment() {
    return toolLanguageForLocale(messagesLocale());
}

Language systemWindowLanguage() {
    return windowLanguageForLocale(messagesLocale());
}

} // namespace rozorav
