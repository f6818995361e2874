#include "texts.h"

#include <optional>

namespace rozorav {
namespace {

std::optional<Language> &chosen() {
    static std::optional<Language> language;
    return language;
}

} // namespace

Language windowLanguageInUse() {
    if (!chosen())
        chosen() = windowLanguage();
    return *chosen();
}

void useWindowLanguage(Language language) {
    chosen() = language;
}

const char *say(const texts::Words &words) {
    return windowLanguageInUse() == Language::chinese ? words.chinese : words.english;
}

} // namespace rozorav
