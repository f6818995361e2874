// The window speaks its own language, Chinese, in these tests whatever the
// system's (Wine's is English): the texts they spell out are the Chinese
// ones. The English window has tests of its own that choose it.
#include "texts.h"

#include <gtest/gtest.h>

namespace {

class ChineseWindow : public ::testing::Environment {
  public:
    void SetUp() override { rozorav::useWindowLanguage(rozorav::Language::chinese); }
};

const auto *const kChinese = ::testing::AddGlobalTestEnvironment(new ChineseWindow);

} // namespace
