#include "language.h"

namespace rozorav {

Language toolLanguageForLocale(std::string_view locale) {
    return locale.starts_with("zh") ? Language::chinese : Language::english;
}

Language windowLanguageForLocale(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return Language::chinese;
    return toolLanguageForLocale(locale);
}

} // namespace rozorav
