// GoogleTest form of the unit comparison.
#pragma once

#include "unit_compare.h"

#include <gtest/gtest.h>

namespace rozorav::image::test {

// Overload for a single pair of units. A failure names the expected unit's id in hex and the first
// group that differs.
inline ::testing::AssertionResult sameUnits(const kc_unit &actual, const kc_unit &expected) {
    if (const char *field = unitDifference(actual, expected))
        return ::testing::AssertionFailure()
               << "unit 0x" << std::hex << expected.id << " differs in " << field;
    return ::testing::AssertionSuccess();
}

} // namespace rozorav::image::test
