// The arithmetic of the published datarefs as tables of simulator values and
// the values another plug-in reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/PublishedMaths.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

TEST(PublishedMaths, FeetAndKnotsInDoublePrecision) {
    struct Case {
        float metres;
        float feet;
        float knots;
    };
    const Case cases[] = {
        {0, 0, 0},
        {100, static_cast<float>(100.0 * 3.28084), static_cast<float>(100.0 * 1.94384)},
        {-20, static_cast<float>(-20.0 * 3.28084), static_cast<float>(-20.0 * 1.94384)},
        {70.2f, static_cast<float>(static_cast<double>(70.2f) * 3.28084),
         static_cast<float>(static_cast<double>(70.2f) * 1.94384)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gw::feet(c.metres), c.feet) << c.metres;
        EXPECT_EQ(gw::knots(c.metres), c.knots) << c.metres;
    }
}

TEST(PublishedMaths, TrueTrackKeepsTheSignOfTheDifference) {
    struct Case {
        float trackMagnetic, variation, trueTrack;
    };
    const Case cases[] = {
        {5, 10, -5},  // not 355
        {365, 0, 5},      {90, -10, 100}, {-370, 0, -10},
        {720, 0, 0},      {350, -15, 5},  {359.5f, 0, 359.5f},
        {0, 0, 0},        {-5, 355, 0},  // a whole turn
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(gw::trueTrack(c.trackMagnetic, c.variation), c.trueTrack)
            << "track " << c.trackMagnetic << " variation " << c.variation;
}

// Head wind positive from ahead, cross wind positive from the right; the
// relative direction is folded once, then truncated to whole degrees.
TEST(PublishedMaths, WindComponentsAlongTheRunway) {
    struct Case {
        float runwayHeading, windFrom;
        double relative;  // degrees the components use
    };
    const Case cases[] = {
        {10, 360, -10},    {0, 45.9f, 45},  {0, -45.9f, -45}, {10, 190, 180},
        {350, 10, 20},     {270, 90, -180}, {90, 89.99f, 0},  {272.03f, 272.03f, 0},
        // Folded before the truncation: -339.5 becomes 20.5, 180.5 becomes -179.5.
        {350, 10.5f, 20},  {10, 190.5f, -179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("runway " + std::to_string(c.runwayHeading) + " wind " + std::to_string(c.windFrom));
        const gw::RunwayWind wind = gw::runwayWind(c.windFrom, 10, c.runwayHeading);
        const double speed = 10 * 1.94384;
        EXPECT_NEAR(wind.headwindKn, speed * std::cos(c.relative * kPi / 180), 1e-4);
        EXPECT_NEAR(wind.crosswindKn, speed * std::sin(c.relative * kPi / 180), 1e-4);
    }
    const gw::RunwayWind calm = gw::runwayWind(123, 0, 45);
    EXPECT_EQ(calm.headwindKn, 0.0f);
    EXPECT_EQ(calm.crosswindKn, 0.0f);
}

TEST(PublishedMaths, DistanceInNauticalMiles) {
    // One degree of latitude on the 6371 km sphere.
    EXPECT_NEAR(gw::distanceNm({44.5, 10.0}, {45.5, 10.0}), 6371 * kPi / 180 / 1.852, 1e-3);
    EXPECT_EQ(gw::distanceNm({45.5, 10.0}, {45.5, 10.0}), 0.0f);
}
