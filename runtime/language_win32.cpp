#include "language.h"

#include <windows.h>

namespace rozorav {

// Windows always has an interface language; Chinese is the Chinese one.
Language languageFromEnvironment() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::chinese
                                                                     : Language::english;
}

Language systemWindowLanguage() {
    return languageFromEnvironment();
}

} // namespace rozorav
