/*
 * Checks the scenario geometry: a local frame's conversions between plane metres and
 * latitude/longitude round-trip, match WGS-84 distances, turn bearings with converging meridians,
 * and angles fold or wrap into range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/scenario/Geo.h"

using namespace scenario;

TEST(ScenarioGeo, PlaneAndLatLonAreInverse) {
    const LocalFrame frame({45.5, 10.0});
    for (Vec2 p : {Vec2{0, 0}, Vec2{1000, -2000}, Vec2{-18520, 300}, Vec2{50, 18520}}) {
        const Vec2 back = frame.toPlane(frame.toLatLon(p));
        // Tolerance is 1 mm plus 10 parts per million of the distance, so about 0.186 m for the
        // point near 18.5 km.
        EXPECT_NEAR(back.e, p.e, 0.001 + 1e-5 * length(p));
        EXPECT_NEAR(back.n, p.n, 0.001 + 1e-5 * length(p));
    }
}

TEST(ScenarioGeo, DistancesFollowTheEllipsoid) {
    const LocalFrame frame({45.0, 10.0});
    // One arc-minute of latitude at 45 degrees is 1852.2 m on WGS-84; of longitude 1314.4 m.
    EXPECT_NEAR(frame.toPlane({45.0 + 1.0 / 60, 10.0}).n, 1852.2, 0.5);
    EXPECT_NEAR(frame.toPlane({45.0, 10.0 + 1.0 / 60}).e, 1314.4, 0.5);
}

TEST(ScenarioGeo, TrueBearingsTurnWithTheMeridians) {
    const LocalFrame frame({45.0, 10.0});
    // At the frame's own origin the meridians have not converged, so the bearing is unchanged.
    EXPECT_NEAR(frame.trueBearingAt({45.0, 10.0}, 272.0), 272.0, 1e-9);
    // 0.25 degrees of longitude east the meridians have converged by about 0.25 * sin 45.
    EXPECT_NEAR(frame.trueBearingAt({45.0, 10.25}, 270.0), 270.0 + 0.25 * std::sin(45 * kDegToRad), 0.01);
}

TEST(ScenarioGeo, AnglesFold) {
    // Folding gives a signed half-turn: 350 becomes -10.
    EXPECT_DOUBLE_EQ(foldDegrees(350), -10);
    EXPECT_DOUBLE_EQ(foldDegrees(-190), 170);
    // Wrapping gives a full turn from 0: a whole number of turns, like 720, becomes 0.
    EXPECT_DOUBLE_EQ(wrapDegrees(-5), 355);
    EXPECT_DOUBLE_EQ(wrapDegrees(720), 0);
}
