/*
 * Forwards language queries and choices, and picks each text's Chinese or English bytes
 * accordingly.
 */
#include "texts.h"

namespace rozorav {

Language windowLanguageInUse() {
    return windowLanguage();
}

void useWindowLanguage(Language language) {
    chooseWindowLanguage(language);
}

const char *say(const texts::Words &words) {
    // Any language other than Chinese gets the English text.
    return windowLanguageInUse() == Language::chinese ? words.chinese : words.english;
}

} // namespace rozorav
