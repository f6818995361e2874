// The kernel's own texts: every one has its words, the placeholders are
// filled in whatever the string's kind.
#include "kernel/core/kernel_texts.h"

#include "language.h"

#include <gtest/gtest.h>

namespace {

using kcore::KernelText;

TEST(KernelTexts, EveryTextHasItsWordsInBothLanguages) {
    for (const rozorav::Language language : {rozorav::Language::english, rozorav::Language::chinese}) {
        rozorav::chooseWindowLanguage(language);
        // Walks every value from 0 up to ShowPassword in both languages, which holds only while
        // ShowPassword is the last value and the values run on without gaps.
        for (int i = 0; i <= static_cast<int>(KernelText::ShowPassword); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(kcore::kernelText(static_cast<KernelText>(i)).empty());
        }
    }
    // The loop ended on Chinese, so these compare against GBK bytes.
    EXPECT_EQ(kcore::kernelText(KernelText::OutOfMemory),
              "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3"); // 内存不足
    EXPECT_EQ(kcore::kernelText(KernelText::ShowPassword),
              "\xCF\xD4\xCA\xBE\xC3\xDC\xC2\xEB"); // 显示密码
    rozorav::chooseWindowLanguage(rozorav::Language::english);
    EXPECT_EQ(kcore::kernelText(KernelText::OutOfMemory), "not enough memory");
    EXPECT_EQ(kcore::kernelText(KernelText::ReplaceFileQuestion),
              "%1 already exists.\nDo you want to replace it?");
    // Chinese is chosen again at the end, restoring the language the loop left behind.
    rozorav::chooseWindowLanguage(rozorav::Language::chinese);
}

struct Filling {
    const char *pattern, *first, *second, *filled;
};

// Each Filling gives a pattern, the texts for %1 and %2, and the expected result.
class FillIn : public ::testing::TestWithParam<Filling> {};

TEST_P(FillIn, PutsTheNamesWhereTheMarksStand) {
    const Filling &f = GetParam();
    // Every mark is replaced, repeated ones included: "%1 -> %2 (%2 stays)" with "l" and "t" gives
    // "l -> t (t stays)".
    EXPECT_EQ(kcore::fillIn<char>(f.pattern, f.first, f.second), f.filled);
    // The same with the wide strings of Windows' calls.
    const auto wide = [](std::string_view s) { return std::wstring(s.begin(), s.end()); };
    EXPECT_EQ(kcore::fillIn<wchar_t>(wide(f.pattern), wide(f.first), wide(f.second)),
              wide(f.filled));
}

INSTANTIATE_TEST_SUITE_P(Patterns, FillIn,
                         ::testing::Values(Filling{"%1 exists", "a.gif", "", "a.gif exists"},
                                           Filling{"%1 -> %2 (%2 stays)", "l", "t",
                                                   "l -> t (t stays)"},
                                           // a name that holds a mark is not filled again
                                           Filling{"%1 and %2", "%2", "x", "%2 and x"},
                                           Filling{"no marks", "a", "b", "no marks"}));

} // namespace
