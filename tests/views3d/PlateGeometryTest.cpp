// Plate geometry: the part of the plate view that needs no window.
#include "views3d/PlateView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PlateGeometry, CentredPlateSpansAndWidensTowardsItsEdges)
{
    // u 0.5, v 0.5, 90 degrees wide, aspect 0.5, no roll.
    const std::vector<PlatePoint> g = PlateGrid(0.0, 0.5, 0.5, 90.0, 0.5);
    ASSERT_EQ(g.size(), 121u);
    const auto at = [&](int k, int r) { return g[r * 11 + k]; };
    EXPECT_NEAR(at(0, 0).y, -0.25, 1e-12); // row 0 of the texture at the bottom
    EXPECT_NEAR(at(0, 10).y, 0.25, 1e-12);
    EXPECT_NEAR(at(0, 5).x, -0.25, 1e-12); // column 0 at the left
    EXPECT_NEAR(at(10, 5).x, 0.25, 1e-12);
    const double edge = 0.25 / std::cos(M_PI / 8);
    EXPECT_NEAR(at(0, 0).x, -edge, 1e-9);
    EXPECT_NEAR(at(10, 10).x, edge, 1e-9);
    EXPECT_NEAR(edge, 0.2706, 1e-4);
}

TEST(PlateGeometry, RollTurnsClockwiseAndPolesWiden)
{
    // A positive roll of 90 degrees turns the plate's left edge to the top.
    const std::vector<PlatePoint> g = PlateGrid(90.0, 0.5, 0.5, 90.0, 0.25);
    const PlatePoint leftMiddle = g[5 * 11 + 0];
    EXPECT_NEAR(leftMiddle.x, 0.0, 1e-9);
    EXPECT_GT(leftMiddle.y, 0.1);

    // Near the top pole a point clamped to Y = 1 is divided by |cos(pi/2)|,
    // tiny but not 0: far outside the view yet finite.
    const PlatePoint p = PlaceGridPoint(0.1, -0.5, 0.0, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_LT(p.x, -1e10);
}
