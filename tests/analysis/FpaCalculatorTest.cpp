// The vertical-speed and flight-path-angle smoothers: warm-up, the 2:1 blend,
// the time and size limits of their windows, and the cases without a value.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/FpaCalculator.h"

namespace {
// Outputs for a run of vertical-speed samples (time, altitude).
std::vector<float> fpmOutputs(FpmCalculator& calculator, const std::vector<FPM_struct>& samples) {
    std::vector<float> outputs;
    for (const FPM_struct& s : samples) outputs.push_back(calculator.update(s));
    return outputs;
}

// Metres per degree of latitude on the WGS-84 meridian near 45 degrees.
constexpr double kMetresPerDegreeLat = 111132.0;
}  // namespace

TEST(FpmCalculatorTest, BlendsTheRawRateAfterThreeSamples) {
    FpmCalculator fpm;
    // 10 ft over 0.2 s is 3000 ft/min; from a steady 0 one update gives 1000.
    const auto outputs = fpmOutputs(fpm, {{1.0f, 0}, {1.1f, 0}, {1.15f, 0}, {1.2f, 10}});
    EXPECT_EQ(outputs[0], 0.0f);
    EXPECT_EQ(outputs[1], 0.0f);
    EXPECT_EQ(outputs[2], 0.0f);
    EXPECT_NEAR(outputs[3], 1000.0f, 0.05f);
    // Next: oldest 1.0 leaves (1.35 > 1.3); raw (20 - 0) / 0.25 * 60 = 4800.
    EXPECT_NEAR(fpm.update({1.35f, 20}), (2 * outputs[3] + 4800) / 3, 0.2f);
}

TEST(FpmCalculatorTest, KeepsItsOutputWithoutATimeSpan) {
    FpmCalculator fpm;
    fpmOutputs(fpm, {{0.00f, 0}, {0.05f, 5}, {0.10f, 10}});
    const float before = fpm.update({0.15f, 15});  // 100 ft/s raw: 6000 ft/min
    EXPECT_NEAR(before, 2000.0f, 0.5f);
    // Samples all at one time after a gap: the window shrinks to samples of
    // that time, and the output stays.
    EXPECT_EQ(fpm.update({5.0f, 900}), before);
    EXPECT_EQ(fpm.update({5.0f, 950}), before);
    EXPECT_EQ(fpm.update({5.0f, 1000}), before);
    EXPECT_EQ(fpm.update({5.0f, 1100}), before);
}

// After a gap of more than 0.3 s the window holds only the new sample, and the
// last output is returned until four samples are held again.
TEST(FpmCalculatorTest, AfterAGapReturnsItsLastOutputUntilWarm) {
    FpmCalculator fpm;
    float last = 0;
    for (int i = 0; i < 10; ++i) last = fpm.update({i * 0.05f, -2.0f * static_cast<float>(i)});
    EXPECT_NEAR(last, -2400.0f, 300.0f);
    EXPECT_EQ(fpm.update({2.0f, 0}), last);   // window: this sample only
    EXPECT_EQ(fpm.update({2.05f, 0}), last);  // 2 samples
    EXPECT_EQ(fpm.update({2.10f, 0}), last);  // 3 samples
    EXPECT_EQ(fpm.update({2.15f, 0}), 2 * last / 3);  // level flight blends in
}

// At a very high frame rate 200 samples fit in the span: the 201st pushes out
// the oldest even though it is still within 0.3 s.
TEST(FpmCalculatorTest, HoldsAtMost200Samples) {
    FpmCalculator fpm;
    float last = 0;
    for (int i = 0; i < 200; ++i)
        last = fpm.update({1.0f + i * 0.001f, i == 0 ? -100.0f : 0.0f});
    // Oldest -100, newest 0, 0.199 s apart: a climb.
    EXPECT_GT(last, 0.0f);
    // With the outlier gone the raw rate is 0 and the output decays by a third.
    EXPECT_EQ(fpm.update({1.2f, 0}), 2.0f * last / 3.0f);
}

TEST(FpaCalculatorTest, IsZeroUntilFourSamplesAndForAStationaryAircraft) {
    FpaCalculator fpa;
    EXPECT_EQ(fpa.update({0.00f, 45.0, 10.0, 100}), 0.0f);
    EXPECT_EQ(fpa.update({0.02f, 45.0001, 10.0, 99}), 0.0f);
    EXPECT_EQ(fpa.update({0.04f, 45.0002, 10.0, 98}), 0.0f);
    EXPECT_LT(fpa.update({0.06f, 45.0003, 10.0, 97}), 0.0f);

    FpaCalculator parked;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(parked.update({i * 0.02f, 45.0, 10.0, 100.0f + i}), 0.0f);
    // The same time for every sample: no span, no angle.
    FpaCalculator frozen;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frozen.update({3.0f, 45.0 + i * 0.0001, 10.0, 100}), 0.0f);
    // An oldest position the projection rejects counts as no distance.
    FpaCalculator lost;
    lost.update({0.00f, 91.0, 10.0, 100});
    lost.update({0.02f, 45.0001, 10.0, 99});
    lost.update({0.04f, 45.0002, 10.0, 98});
    EXPECT_EQ(lost.update({0.06f, 45.0003, 10.0, 97}), 0.0f);
}

// A 3-degree descent northwards at 70 m/s, sampled at 50 frames per second:
// the output approaches -3 as (2/3)^n of the first error.
TEST(FpaCalculatorTest, ConvergesOnTheFlightPathAngle) {
    FpaCalculator fpa;
    const double speed = 70.0;
    const double sinkPerMetre = std::tan(3.0 * M_PI / 180);
    float angle = 0;
    for (int i = 0; i < 60; ++i) {
        const double metres = speed * 0.02 * i;
        angle = fpa.update({0.02f * i, 45.0 + metres / kMetresPerDegreeLat, 10.0,
                            static_cast<float>(300.0 - metres * sinkPerMetre)});
    }
    EXPECT_NEAR(angle, -3.0f, 0.01f);

    // Climbing is positive.
    FpaCalculator climb;
    for (int i = 0; i < 60; ++i) {
        const double metres = speed * 0.02 * i;
        angle = climb.update({0.02f * i, 45.0 + metres / kMetresPerDegreeLat, 10.0,
                              static_cast<float>(300.0 + metres * sinkPerMetre)});
    }
    EXPECT_NEAR(angle, 3.0f, 0.01f);
}

// After a gap of more than 0.5 s (the handler's groundspeed gate) the window
// shrinks to the new sample and the angle is 0 until four samples are held.
TEST(FpaCalculatorTest, StartsAgainAfterAGap) {
    FpaCalculator fpa;
    float angle = 0;
    for (int i = 0; i < 30; ++i)
        angle = fpa.update({0.02f * i, 45.0 + i * 0.00001, 10.0, 300.0f - 0.05f * static_cast<float>(i)});
    ASSERT_LT(angle, -1.0f);
    EXPECT_EQ(fpa.update({5.0f, 45.1, 10.0, 200}), 0.0f);
    EXPECT_EQ(fpa.update({5.02f, 45.10001, 10.0, 199.95f}), 0.0f);
    EXPECT_EQ(fpa.update({5.04f, 45.10002, 10.0, 199.9f}), 0.0f);
    EXPECT_LT(fpa.update({5.06f, 45.10003, 10.0, 199.85f}), 0.0f);
}

// The same 3-degree descent eastwards, once across the antimeridian and once
// far from it: the window that straddles 180 degrees measures the same short
// distance, not the long way round the earth.
TEST(FpaCalculatorTest, CrossingTheAntimeridianChangesNothing) {
    const double speed = 70.0;
    const double sinkPerMetre = std::tan(3.0 * M_PI / 180);
    const double latitude = -16.7;
    const double metresPerDegreeLon = 111320.0 * std::cos(latitude * M_PI / 180);
    const auto fly = [&](double startLongitude) {
        FpaCalculator fpa;
        std::vector<float> angles;
        for (int i = 0; i < 100; ++i) {
            const double metres = speed * 0.02 * i;
            double longitude = startLongitude + metres / metresPerDegreeLon;
            if (longitude > 180) longitude -= 360;
            angles.push_back(fpa.update({0.02f * i, latitude, longitude,
                                         static_cast<float>(300.0 - metres * sinkPerMetre)}));
        }
        return angles;
    };
    // About 0.6 s of flight before 180 degrees: later windows straddle it.
    const std::vector<float> across = fly(180.0 - 40.0 / metresPerDegreeLon);
    const std::vector<float> elsewhere = fly(10.0 - 40.0 / metresPerDegreeLon);
    for (std::size_t i = 0; i < across.size(); ++i)
        ASSERT_NEAR(across[i], elsewhere[i], 0.001f) << "sample " << i;
    EXPECT_NEAR(across.back(), -3.0f, 0.01f);
}
