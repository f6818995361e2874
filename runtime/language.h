// Which language the user reads: one rule for the command-line tool, the
// window and the kernel library.
#pragma once

#include <optional>
#include <string_view>

namespace rozorav {

enum class Language { english, chinese };

// The command-line tool: Chinese when the first set of LC_ALL, LC_MESSAGES and
// LANG starts with "zh", English otherwise (on Windows: Chinese when the
// user's interface language is Chinese).
Language languageFromEnvironment();

// The window: as the tool, except that with no locale at all (none set, "C",
// "POSIX" or "C.<encoding>") it speaks Chinese, its own language. The
// program and the kernel library each ask; a test that holds both in one
// process may choose for both (nullopt: the environment decides again).
Language windowLanguage();
void chooseWindowLanguage(std::optional<Language> language);

// The rules above for a given locale name (the first set of LC_ALL,
// LC_MESSAGES and LANG, or empty when none is).
Language toolLanguageForLocale(std::string_view locale);
Language windowLanguageForLocale(std::string_view locale);

} // namespace rozorav
