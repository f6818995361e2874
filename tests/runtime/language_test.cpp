#include "language.h"

#include <gtest/gtest.h>

namespace rozorav {
namespace {

struct Case {
    const char *locale;
    Language tool;
    Language window;
};

// The tool keeps to English unless asked for Chinese; the window, whose own
// language is Chinese, keeps to it unless another language is named.
constexpr Case kCases[] = {
    {"", Language::english, Language::chinese},
    {"C", Language::english, Language::chinese},
    {"POSIX", Language::english, Language::chinese},
    {"C.UTF-8", Language::english, Language::chinese},
    {"zh_CN.UTF-8", Language::chinese, Language::chinese},
    {"zh_CN.GBK", Language::chinese, Language::chinese},
    {"zh_TW.UTF-8", Language::chinese, Language::chinese},
    {"en_US.UTF-8", Language::english, Language::english},
    {"de_DE.UTF-8", Language::english, Language::english},
    {"Chinese", Language::english, Language::english},
};

TEST(Language, ToolAndWindowRulesPerLocale) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(toolLanguageForLocale(c.locale), c.tool);
        EXPECT_EQ(windowLanguageForLocale(c.locale), c.window);
    }
}

} // namespace
} // namespace rozorav
