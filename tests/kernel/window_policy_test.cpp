// The running piece of the progress strip, which both windows draw while a
// job reports no whole: a quarter of the strip, about 250 pixels a second,
// entering from the left again once it has left on the right.
#include "kernel/core/window_policy.h"

#include <gtest/gtest.h>

namespace {

namespace strip = kcore::policy::progress_strip;

struct Piece {
    int64_t elapsedMs;
    int width, left, pieceWidth;
};

class RunningPiece : public ::testing::TestWithParam<Piece> {};

TEST_P(RunningPiece, StandsWhereItsTimeTakesIt) {
    const Piece &p = GetParam();
    EXPECT_EQ(strip::runningPieceLeft(p.elapsedMs, p.width), p.left);
    EXPECT_EQ(strip::runningPieceWidth(p.width), p.pieceWidth);
}

INSTANTIATE_TEST_SUITE_P(Times, RunningPiece,
                         ::testing::Values(Piece{0, 100, -25, 25}, Piece{400, 100, 75, 25},
                                           Piece{500, 100, -25, 25}, Piece{40, 3, 1, 1},
                                           Piece{0, 0, -1, 1}));

} // namespace
