// The readable-text colour rule both windows use for their edit boxes.
#include "colour.h"
#include "kernel/core/readable_colour.h"

#include <gtest/gtest.h>

namespace {

using rozorav::rgb;

// Each row gives the background, the wanted text colour and the exact shade readableOn must
// return, all built with rgb.
struct Case {
    uint32_t back, text, readable;
};

class ReadableColour : public ::testing::TestWithParam<Case> {};

TEST_P(ReadableColour, GivesTheNearestShadeThatReads) {
    const Case c = GetParam();
    EXPECT_EQ(kcore::readableOn(c.back, c.text), c.readable);
    // Whatever shade comes back must also reach a contrast ratio of at least 4.5 against the
    // background, so a row with a wrong expected value still cannot pass with an unreadable shade.
    EXPECT_GE(kcore::contrast(c.back, c.readable), 4.5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadableColour,
    ::testing::Values(Case{rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 0)}, // reads already
                      Case{rgb(255, 255, 255), rgb(255, 255, 0), rgb(117, 117, 0)},
                      Case{rgb(187, 232, 234), rgb(255, 0, 0), rgb(190, 0, 0)},
                      Case{rgb(0, 0, 0), rgb(40, 40, 40), rgb(123, 123, 123)}, // lighter
                      Case{rgb(30, 30, 60), rgb(200, 0, 0), rgb(255, 64, 64)},
                      Case{rgb(0, 0, 0), rgb(0, 0, 0), rgb(255, 255, 255)})); // no shade of black

} // namespace
