// The scenario flight model: every frame is physically consistent with the
// one before, and each scenario flies what its name says.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "FixtureRunway.h"
#include "tools/scenario/Flight.h"
#include "tools/scenario/Truth.h"

using namespace scenario;

namespace {

constexpr double kDt = 0.05;

struct Flown {
    std::vector<State> frames;
    Truth truth;
};

Flown fly(Kind kind, std::uint64_t seed = 1, double dt = kDt, bool withIls = true) {
    FlightOptions options;
    options.kind = kind;
    options.seed = seed;
    Flight flight(xgaa27R(), withIls ? std::optional<ApproachAid>(xgaa27RIls()) : std::nullopt, options);
    TruthRecorder recorder;
    recorder.add(flight.state());
    while (!flight.finished()) {
        flight.step(dt);
        recorder.add(flight.state());
    }
    return {recorder.frames(), recorder.measure(flight)};
}

class EveryScenario : public ::testing::TestWithParam<KindInfo> {};

}  // namespace

TEST_P(EveryScenario, FramesArePhysicallyConsistent) {
    const Flown flown = fly(GetParam().kind);
    const std::vector<State>& f = flown.frames;
    ASSERT_GT(f.size(), 100u);
    const LocalFrame frame(xgaa27R().begin);
    for (std::size_t i = 1; i < f.size(); ++i) {
        const State& a = f[i - 1];
        const State& b = f[i];
        SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(b.time) + " s, " + segmentName(b.segment));
        ASSERT_NEAR(b.time - a.time, kDt, 1e-9);
        // The altitude integrates the vertical speed; heights above ground are altitude less terrain.
        ASSERT_NEAR(b.altitudeMslM - a.altitudeMslM, b.verticalSpeedMps * kDt, 1e-6);
        ASSERT_NEAR(b.aglM, b.altitudeMslM - b.terrainM, 1e-9);
        // The position integrates the ground velocity, along the track.
        const Vec2 moved = frame.toPlane(b.position) - frame.toPlane(a.position);
        ASSERT_NEAR(length(moved), b.groundspeedMps * kDt, 0.002 + 1e-4 * b.groundspeedMps * kDt);
        if (b.groundspeedMps > 2) {
            ASSERT_NEAR(foldDegrees(bearingOf(moved) - b.trackTrue), 0, 0.3);
        }
        // Air, wind and ground velocities make one triangle.
        const Vec2 ground = b.groundspeedMps * unitOfBearing(b.trackTrue);
        const Vec2 wind = (-b.windSpeedMps) * unitOfBearing(b.windFromTrue);
        const Vec2 air = ground - wind;
        ASSERT_NEAR(std::hypot(length(air), b.verticalSpeedMps), b.trueAirspeedMps, 0.01);
        if (!b.onGround) {
            ASSERT_NEAR(foldDegrees(bearingOf(air) - b.headingTrue), b.sideslipDeg, 0.01);
        }
        if (b.onGround) {
            ASSERT_NEAR(b.headingTrue, b.trackTrue, 1e-6);
        }
        // Indicated airspeed is a little under the true one at this height.
        ASSERT_LE(b.indicatedKn, b.trueAirspeedMps * kKnotsPerMps + 1e-9);
        ASSERT_GT(b.indicatedKn, b.trueAirspeedMps * kKnotsPerMps * 0.9);
        // On the ground the wheels touch: within the gear's travel of the surface.
        if (b.onGround) {
            ASSERT_LT(std::fabs(b.aglM), 0.6);  // the main gear's travel
        }
        if (!b.onGround) {
            ASSERT_GT(b.aglM, -0.001);  // a gear leg still extending at lift-off
        }
        ASSERT_GT(b.gLoad, 0.5);
        ASSERT_LT(b.gLoad, 2.5);
        ASSERT_EQ(b.gearForceN > 0, b.onGround && b.gearForceN > 0);
        ASSERT_FALSE(std::isnan(b.centerlineM) || std::isnan(b.gLoad) || std::isnan(b.pitchDeg));
    }
}

TEST_P(EveryScenario, SteadyFlightIsOneGAndTouchdownsArePeaks) {
    const Flown flown = fly(GetParam().kind);
    for (const State& s : flown.frames) {
        // Established on the approach, the load factor is within a few hundredths of 1.
        if (s.segment == Segment::Approach && s.time > 20 && s.aglM > 150 * kMetresPerFoot) {
            ASSERT_NEAR(s.gLoad, 1.0, 0.03) << "at " << s.time;
        }
    }
    for (const TouchdownTruth& td : flown.truth.touchdowns) {
        EXPECT_GT(td.gLoad, 1.1);
        EXPECT_LT(td.vsFpm, -50);
        EXPECT_GT(td.pitchDeg, 1.0);  // nose up at contact
    }
}

TEST_P(EveryScenario, SameSeedSameFlightOtherSeedOtherWind) {
    const Flown a = fly(GetParam().kind, 7, 0.25);
    const Flown b = fly(GetParam().kind, 7, 0.25);
    const Flown c = fly(GetParam().kind, 8, 0.25);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        ASSERT_EQ(a.frames[i].position.lat, b.frames[i].position.lat);
        ASSERT_EQ(a.frames[i].altitudeMslM, b.frames[i].altitudeMslM);
        ASSERT_EQ(a.frames[i].gLoad, b.frames[i].gLoad);
    }
    EXPECT_NE(a.frames.front().windFromTrue, c.frames.front().windFromTrue);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EveryScenario, ::testing::ValuesIn(kinds()), nameOf);

TEST(ScenarioFlight, IlsLandingFliesTheGlidePathAndLandsInTheTouchdownZone) {
    const Flown flown = fly(Kind::IlsLanding);
    const State& first = flown.frames.front();
    EXPECT_NEAR(-first.thresholdM, 10 * kMetresPerNm, 100);
    EXPECT_EQ(first.nav1Freq, 11030);
    for (const State& s : flown.frames) {
        // Established inside 5 km, the needles stay near the centre.
        if (s.segment == Segment::Approach && s.thresholdM > -5000 && s.aglM > 100 * kMetresPerFoot) {
            ASSERT_LT(std::fabs(s.hdefDots), 0.3) << s.time;
            ASSERT_LT(std::fabs(s.vdefDots), 0.5) << s.time;
        }
    }
    ASSERT_EQ(flown.truth.touchdowns.size(), 1u);
    const TouchdownTruth& td = flown.truth.touchdowns[0];
    EXPECT_GT(td.thresholdM, 250);
    EXPECT_LT(td.thresholdM, 700);
    EXPECT_LT(std::fabs(td.centerlineM), 5);
    EXPECT_GT(td.vsFpm, -350);
    ASSERT_TRUE(flown.truth.crossingHeightFt);
    EXPECT_NEAR(*flown.truth.crossingHeightFt, 50, 15);  // 300 m before the glideslope antenna at 3 degrees
    ASSERT_TRUE(flown.truth.rollout);
    EXPECT_GT(flown.truth.rollout->rollDistanceM, 500);
    EXPECT_GT(flown.truth.rollout->remainingM, 0);
    // Taxied off: well clear of the runway at the end, slow, engines running.
    const State& last = flown.frames.back();
    EXPECT_GT(std::fabs(last.centerlineM), 100);
    EXPECT_TRUE(last.onGround);
    EXPECT_TRUE(last.enginesRunning);
}

TEST(ScenarioFlight, NeedlesShowTheAngleOffCourseAndPath) {
    // Far out the flight wanders off the centre line. The localizer needle
    // shows the angle off the course seen from the antenna (right of course:
    // needle left, negative; one dot a degree); the glideslope needle the
    // elevation angle off 3 degrees (above: needle down; 0.28 degrees a dot).
    const Flown flown = fly(Kind::IlsLanding, 3);
    const ApproachAid ils = xgaa27RIls();
    const LocalFrame atLoc(ils.loc.position);
    const Vec2 course = unitOfBearing(ils.loc.courseTrue);
    const Vec2 right = {course.n, -course.e};
    const LocalFrame atGs(ils.gs->position);
    int checked = 0;
    for (const State& s : flown.frames) {
        if (s.segment != Segment::Approach || s.thresholdM > -1000) continue;
        const Vec2 p = atLoc.toPlane(s.position);
        const double offCourse = std::atan2(dot(p, right), -dot(p, course)) * kRadToDeg;
        ASSERT_NEAR(s.hdefDots, -offCourse, 0.01) << s.time;
        const double before = -dot(atGs.toPlane(s.position), course);
        const double elevation = std::atan2(s.altitudeMslM - ils.gs->elevationFt * kMetresPerFoot, before) * kRadToDeg;
        ASSERT_NEAR(s.vdefDots, std::max(-2.5, std::min(2.5, -(elevation - 3.0) / 0.28)), 0.02) << s.time;
        if (std::fabs(offCourse) > 0.03) ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(ScenarioFlight, VisualLandingTunesNothing) {
    const Flown flown = fly(Kind::VisualLanding);
    for (const State& s : flown.frames) {
        ASSERT_EQ(s.nav1Freq, 0);
        ASSERT_EQ(s.hdefDots, 0);
        ASSERT_EQ(s.vdefDots, 0);
    }
    EXPECT_EQ(flown.truth.touchdowns.size(), 1u);
}

// A localizer without glideslope: NAV1 on it, lateral deviation only, and the
// default 3 degree path down to the runway.
TEST(ScenarioFlight, LocalizerApproachHasNoVerticalDeviation) {
    ApproachAid localizer = xgaa27RIls();
    localizer.loc.type = 5;
    localizer.gs.reset();
    FlightOptions options;
    options.kind = Kind::LocLanding;
    Flight flight(xgaa27R(), localizer, options);
    TruthRecorder recorder;
    double largestDeviation = 0;
    while (!flight.finished()) {
        flight.step(kDt);
        const State& s = flight.state();
        recorder.add(s);
        ASSERT_EQ(s.nav1Freq, 11030);
        ASSERT_EQ(s.vdefDots, 0);
        if (s.segment == Segment::Approach) largestDeviation = std::max(largestDeviation, std::fabs(s.hdefDots));
    }
    EXPECT_GT(largestDeviation, 0.01);
    const Truth truth = recorder.measure(flight);
    ASSERT_EQ(truth.touchdowns.size(), 1u);
    EXPECT_NEAR(*truth.crossingHeightFt, 50, 15);
}

// Too fast below 1000 ft, slowed from about 500 ft to the usual speed at the touchdown.
TEST(ScenarioFlight, FastApproachIsFastBelowTheCheckHeightOnly) {
    const Flown fast = fly(Kind::FastApproach);
    const Flown usual = fly(Kind::IlsLanding);
    double slowestBetween1000And600 = 999;
    for (const State& s : fast.frames) {
        const double ft = s.aglM * kFeetPerMetre;
        if (s.segment == Segment::Approach && ft < 1000 && ft > 600)
            slowestBetween1000And600 = std::min(slowestBetween1000And600, s.indicatedKn);
    }
    EXPECT_GT(slowestBetween1000And600, 155);
    ASSERT_EQ(fast.truth.touchdowns.size(), 1u);
    ASSERT_EQ(usual.truth.touchdowns.size(), 1u);
    EXPECT_NEAR(fast.truth.touchdowns[0].indicatedKn, usual.truth.touchdowns[0].indicatedKn, 6);
    EXPECT_TRUE(fast.truth.rollout);
}

TEST(ScenarioFlight, CrosswindIsFlownCrabbedAndLandedWingLow) {
    const Flown flown = fly(Kind::Crosswind);
    bool crabbed = false;
    for (const State& s : flown.frames)
        if (s.segment == Segment::Approach && std::fabs(foldDegrees(s.headingTrue - s.trackTrue)) > 4) crabbed = true;
    EXPECT_TRUE(crabbed);
    ASSERT_EQ(flown.truth.touchdowns.size(), 1u);
    const TouchdownTruth& td = flown.truth.touchdowns[0];
    EXPECT_LT(std::fabs(foldDegrees(td.headingTrue - td.trackTrue)), 1.0);  // de-crabbed
    EXPECT_GT(std::fabs(td.sideslipDeg), 4);
    EXPECT_EQ(td.bankDeg > 0, td.sideslipDeg > 0);  // the wing into the wind is low
}

TEST(ScenarioFlight, BounceTouchesTwiceMoreThanOneSecondApart) {
    const Flown flown = fly(Kind::Bounce);
    ASSERT_EQ(flown.truth.touchdowns.size(), 2u);
    EXPECT_GT(flown.truth.touchdowns[1].time - flown.truth.touchdowns[0].time, 1.5);
    EXPECT_LT(flown.truth.touchdowns[0].vsFpm, -450);
    EXPECT_GT(flown.truth.touchdowns[0].gLoad, 1.6);
    EXPECT_TRUE(flown.truth.rollout);
}

TEST(ScenarioFlight, TouchAndGoLiftsOffAgain) {
    const Flown flown = fly(Kind::TouchAndGo);
    ASSERT_EQ(flown.truth.touchdowns.size(), 1u);
    EXPECT_TRUE(flown.truth.airborneAfterTouchdown);
    EXPECT_FALSE(flown.truth.rollout);
    EXPECT_GT(flown.frames.back().aglM * kFeetPerMetre, 1000);
}

TEST(ScenarioFlight, GoAroundNeverTouches) {
    const Flown flown = fly(Kind::GoAround);
    EXPECT_TRUE(flown.truth.touchdowns.empty());
    EXPECT_GT(flown.truth.minAglFt, 100);
    EXPECT_LT(flown.truth.minAglFt, 210);
    EXPECT_GT(flown.frames.back().aglM * kFeetPerMetre, 1000);
}

TEST(ScenarioFlight, TaxiToGateEndsParkedWithEnginesOff) {
    const Flown flown = fly(Kind::TaxiToGate);
    const State& last = flown.frames.back();
    EXPECT_EQ(last.segment, Segment::Parked);
    EXPECT_EQ(last.groundspeedMps, 0);
    EXPECT_FALSE(last.enginesRunning);
}

TEST(ScenarioFlight, CoarseFramesGiveTheSameLanding) {
    const Flown fine = fly(Kind::IlsLanding, 1, 1.0 / 60);
    const Flown coarse = fly(Kind::IlsLanding, 1, 0.1);
    ASSERT_EQ(fine.truth.touchdowns.size(), 1u);
    ASSERT_EQ(coarse.truth.touchdowns.size(), 1u);
    EXPECT_NEAR(fine.truth.touchdowns[0].thresholdM, coarse.truth.touchdowns[0].thresholdM, 15);
    EXPECT_NEAR(fine.truth.touchdowns[0].vsFpm, coarse.truth.touchdowns[0].vsFpm, 20);
}

// The coarsest frames the fly command accepts still give a physical flight:
// the gear's spring and damper keep the wheels on the ground, the loads stay
// those of an airliner, and each scenario lands (or not) as it says.
TEST_P(EveryScenario, CoarseFramesStayPhysical) {
    for (const double dt : {0.4, 0.5, 1.0}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        const Flown flown = fly(GetParam().kind, 1, dt);
        for (const State& s : flown.frames) {
            ASSERT_FALSE(std::isnan(s.altitudeMslM) || std::isnan(s.gLoad)) << s.time;
            // At most one frame's sink below the surface as the wheels meet it.
            ASSERT_GT(s.aglM, -3.0) << s.time << " " << segmentName(s.segment);
            ASSERT_LT(std::fabs(s.verticalSpeedMps), 15.0) << s.time << " " << segmentName(s.segment);
            ASSERT_GT(s.gLoad, 0.0) << s.time << " " << segmentName(s.segment);
            ASSERT_LT(s.gLoad, 3.0) << s.time << " " << segmentName(s.segment);
            if (s.onGround && s.segment != Segment::Contact) {
                ASSERT_LT(std::fabs(s.aglM), 0.6) << s.time;
            }
        }
        EXPECT_GT(flown.truth.minAglFt, -10.0);
        const std::size_t touchdowns = GetParam().kind == Kind::GoAround ? 0 : GetParam().kind == Kind::Bounce ? 2 : 1;
        EXPECT_EQ(flown.truth.touchdowns.size(), touchdowns);
        for (const TouchdownTruth& td : flown.truth.touchdowns) {
            EXPECT_LT(td.vsFpm, 0);
            EXPECT_GT(td.vsFpm, -1000);
            EXPECT_LT(td.gLoad, 3.0);
        }
    }
}

// The list a person reads (scripts/fly --list) tells every scenario the
// command line knows, once each, in the table's order.
TEST(ScenarioTable, TheListNamesEveryScenarioOnce) {
    std::ifstream list(GW_SOURCE_DIR "/tools/fly/texts/scenarios.txt");
    std::vector<std::string> listed;
    for (std::string line; std::getline(list, line);) {
        ASSERT_GT(line.size(), 16u) << line;
        EXPECT_EQ(line[15], ' ') << line;
        listed.push_back(line.substr(0, line.find(' ')));
    }
    std::vector<std::string> names;
    for (const KindInfo& k : kinds()) names.push_back(k.name);
    EXPECT_EQ(listed, names);
}
