// The landing analysis' steps on recorded tapes in the headless host: the
// touchdowns, the approach's window and check height, the rollout's end, and
// the approach, touchdown and rollout figures.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogWatch.h"
#include "TapeFixture.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"
#include "navdata/FixtureWorld.h"
#include "rules/AircraftConfig.h"

namespace {

using Values = std::map<std::string, double>;

const char* const kOnGround = "sim/flightmodel/failures/onground_any";
const char* const kMsl = "kelvo/glideward/position/altitude_msl_ft";
const char* const kAgl = "kelvo/glideward/position/altitude_agl_ft";
const char* const kGroundspeed = "kelvo/glideward/position/groundspeed_kn";
const char* const kLatitude = "sim/flightmodel/position/latitude";
const char* const kLongitude = "sim/flightmodel/position/longitude";
const char* const kG = "sim/flightmodel2/misc/gforce_normal";
const char* const kFpmAgl = "kelvo/glideward/position/vertical_speed_agl_fpm";
const char* const kPitch = "kelvo/glideward/postion/pitch_ground";

// A runway 3000 m long heading east, its landing threshold at its begin point,
// 2500 m of it useable.
Rwy_struct eastRunway() {
    Rwy_struct r;
    r.begin.name = "09";
    r.begin.lat = 45.5;
    r.begin.lon = 10.0;
    r.begin.disp = 0;
    const Position end = fixture::destination({45.5, 10.0}, 90, 3000);
    r.end.name = "27";
    r.end.lat = end[0];
    r.end.lon = end[1];
    r.end.disp = 0;
    r.width = 45;
    r.total = 3000;
    r.useable = 2500;
    r.rwyHDG_t = 90;
    return r;
}

// The values that place a sample `along` metres past the threshold of the
// east runway and `right` metres right of its centre line.
Values onEastRunway(double along, double right = 0) {
    const Position p = fixture::onRunway(eastRunway(), along, right);
    return {{kLatitude, p[0]}, {kLongitude, p[1]}};
}

// Positions pass through single precision and the sphere of the fixture's
// placement; the analysis measures on the ellipsoid.
double metres(double expected) { return 1.5 + std::fabs(expected) * 0.004; }

class TapeLandingTest : public tapetest::RecordedSamplesTest {
protected:
    void SetUp() override {
        RecordedSamplesTest::SetUp();
        tape.report.analysis.aircraft = *AircraftConfig::Instance();
    }

    // Records `count` samples `step` seconds apart; valuesAt(i) gives what
    // changes at sample i.
    void record(std::size_t count, double step, const std::function<Values(std::size_t)>& valuesAt) {
        for (std::size_t i = 0; i < count; ++i) tape.samples.push_back(samples->next(step, valuesAt(i)));
    }

    // A landing sampled every second: 12 ft/s down from 1200 ft above the
    // touchdown elevation of 500 ft, on the ground from sample 100, slowing
    // by 5 kn a second from 140 kn to 10 kn; `after` changes the samples.
    void recordLanding(std::size_t count = 130, std::size_t firstSample = 0,
                       const std::function<void(std::size_t, Values&)>& after = nullptr) {
        record(count, 1.0, [&](std::size_t k) {
            const std::size_t t = k + firstSample;
            const bool onGround = t >= 100;
            const double msl = onGround ? 500 : 1700 - 12.0 * static_cast<double>(t);
            const double speed = onGround ? std::max(140 - 5.0 * static_cast<double>(t - 100), 10.0) : 140;
            Values v = {{kOnGround, onGround ? 1 : 0}, {kMsl, msl}, {kAgl, msl - 500}, {kGroundspeed, speed}};
            if (after) after(k, v);
            return v;
        });
    }

    // Touchdowns at these samples, the rollout's end and the east runway.
    void markLanding(const std::vector<std::size_t>& touchdowns, std::optional<std::size_t> rolloutEnd) {
        for (std::size_t index : touchdowns) {
            Touchdown touchdown;
            tape.setTimestamp(touchdown.timestamp, index);
            tape.report.analysis.touchdowns.push_back(touchdown);
        }
        if (rolloutEnd) {
            Rollout rollout;
            tape.setTimestamp(rollout.end, *rolloutEnd);
            tape.report.analysis.rollout = rollout;
        }
        tape.report.analysis.rwy = eastRunway();
    }

    Tape tape;
};

}  // namespace

TEST_F(TapeLandingTest, ARecordingNeedsElevenSamplesAndATouchdown) {
    {
        LogWatch log;
        recordLanding(10, 100);
        EXPECT_FALSE(tape.findTimestamps());
        EXPECT_EQ(log.count("[ERROR] Recording too short(10)"), 1) << log.dump();
        EXPECT_TRUE(tape.report.analysis.touchdowns.empty());
    }
    tape.samples.clear();
    LogWatch log;
    recordLanding(11, 0);
    EXPECT_FALSE(tape.findTimestamps());
    EXPECT_EQ(log.count("Recording too short"), 0);
    EXPECT_EQ(log.count("[ERROR] No touchdowns point found during landing report.analysis...thats strange..."), 1);
}

// The default profile's "Default" check height (1000 ft, always met): the
// approach begins at the last sample 1000 ft above the touchdown elevation
// and ends at the last one 150 ft above it.
TEST_F(TapeLandingTest, TimestampsOfALandingRolledOutToTaxiSpeed) {
    recordLanding();
    LogWatch log;
    ASSERT_TRUE(tape.findTimestamps());
    const Analysis& a = tape.report.analysis;
    ASSERT_EQ(a.touchdowns.size(), 1u);
    EXPECT_EQ(a.touchdowns[0].timestamp.index, 100u);
    EXPECT_EQ(a.touchdowns[0].timestamp.time, tape.samples[100].getTimestamp());
    EXPECT_FLOAT_EQ(a.touchdowns[0].fpm_agl, 9999);
    EXPECT_FLOAT_EQ(a.touchdowns[0].g_vertical, -9999);
    ASSERT_TRUE(a.app);
    EXPECT_EQ(a.app->begin.index, 16u);  // 1700 - 12 * 16 = 1508 ft
    EXPECT_EQ(a.app->end.index, 87u);    // 1700 - 12 * 87 = 656 ft
    EXPECT_EQ(a.app->checkHeight.getName(), "Default");
    EXPECT_EQ(a.app->checkHeight.getHeight(), 1000);
    EXPECT_TRUE(a.app->nav.empty());
    EXPECT_FLOAT_EQ(a.app->sinkrate.max, 9999);
    // The last sample faster than the taxi speed of 30 kn + 1: 35 kn at 121.
    ASSERT_TRUE(a.rollout);
    EXPECT_EQ(a.rollout->end.index, 121u);
    EXPECT_FALSE(a.rollout->go_around);
    EXPECT_FLOAT_EQ(a.rollout->roll_dist, -9999);
    EXPECT_EQ(log.count("[INFO] Using check height = Default (1000ft)"), 1) << log.dump();
}

TEST_F(TapeLandingTest, TheRolloutEndsAtAGoAroundOrAtTheLastSampleAboveTaxiSpeed) {
    struct Case {
        const char* what;
        std::function<void(std::size_t, Values&)> after;
        std::optional<std::size_t> end;
        bool goAround;
        int taxiSpeed = 30;
    };
    const Case cases[] = {
        {"climbing away after the touch", [](std::size_t i, Values& v) { if (i > 110) v[kOnGround] = 0; }, 129, true},
        {"the last sample is airborne, all others slow",
         [](std::size_t i, Values& v) {
             if (i >= 100) v[kGroundspeed] = 20;
             if (i == 129) v[kOnGround] = 0;
         },
         129, true},
        {"taxiing at 31 kn is not faster than taxi speed + 1",
         [](std::size_t i, Values& v) { if (i >= 100) v[kGroundspeed] = i < 110 ? 31.5 : 31; }, 109, false},
        {"never faster than taxi speed after the touchdown",
         [](std::size_t i, Values& v) { if (i >= 100) v[kGroundspeed] = 20; }, std::nullopt, false},
        // A profile's taxi speed is read unbounded.
        {"nothing is faster than the greatest taxi speed a profile holds",
         [](std::size_t i, Values& v) { if (i >= 100) v[kGroundspeed] = 200; }, std::nullopt, false, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tape = Tape();
        tape.report.analysis.aircraft = *AircraftConfig::Instance();
        tape.report.analysis.aircraft.taxiSpeed = c.taxiSpeed;
        recordLanding(130, 0, c.after);
        LogWatch log;
        ASSERT_TRUE(tape.findTimestamps());
        const std::optional<Rollout>& rollout = tape.report.analysis.rollout;
        EXPECT_EQ(log.count("[ERROR] Could not find end of rollout"), c.end ? 0 : 1);
        ASSERT_EQ(rollout.has_value(), c.end.has_value());
        if (!c.end) continue;
        EXPECT_EQ(rollout->end.index, *c.end);
        EXPECT_EQ(rollout->go_around, c.goAround);
    }
}

// A recording that starts below the check height above the touchdown
// elevation has touchdowns and a rollout, but no approach.
TEST_F(TapeLandingTest, WithoutACheckHeightCrossingThereIsNoApproach) {
    recordLanding(70, 60);  // starts at 980 ft, 480 ft above the touchdown elevation
    ASSERT_TRUE(tape.findTimestamps());
    EXPECT_FALSE(tape.report.analysis.app);
    EXPECT_EQ(tape.report.analysis.touchdowns.size(), 1u);
    EXPECT_TRUE(tape.report.analysis.rollout);
}

// Two seconds before the touchdown (sample 98) the aircraft is 24 ft above
// the ground. Check heights: A 1000 ft (condition false there), B 500 ft
// (true there), Broken (a syntax error).
TEST_F(TapeLandingTest, TheCheckHeightIsTheManualOneElseTheFirstMetElseTheDefault) {
    const auto checkHeight = [](const char* name, int height, const char* condition, bool manual) {
        CheckHeight c(name, height, condition, "");
        c.manualPreselect = manual;
        return c;
    };
    const CheckHeight a = checkHeight("A", 1000, "$kelvo/glideward/position/altitude_agl_ft > 1000", false);
    const CheckHeight b = checkHeight("B", 500, "$kelvo/glideward/position/altitude_agl_ft < 30", false);
    const CheckHeight broken = checkHeight("Broken", 800, "1 +", false);
    CheckHeight manualA = a;
    manualA.manualPreselect = true;
    CheckHeight manualB = b;
    manualB.manualPreselect = true;
    struct Case {
        const char* what;
        std::vector<CheckHeight> checkHeights;
        const char* chosen;
        std::size_t begin;
        const char* line;
    };
    const Case cases[] = {
        {"the first condition met", {a, b}, "B", 58, "[INFO] Using check height = B (500ft)"},
        {"a manual choice wins over its false condition", {manualA, b}, "A", 16,
         "[INFO] Using check height = A (1000ft) (manually selected)"},
        {"the first of two manual choices", {b, manualA, manualB}, "A", 16, "(manually selected)"},
        {"a broken condition is skipped", {broken, b}, "B", 58,
         "[ERROR] Error in check height condition (Broken): Could not parse requirement(syntax) :1 +"},
        {"none met", {a}, "Default", 16, "[ERROR] No matching check height found. Using 1000ft as default"},
    };
    recordLanding();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tape.report = Report();
        tape.report.analysis.aircraft.checkHeights.assign(c.checkHeights.begin(), c.checkHeights.end());
        LogWatch log;
        ASSERT_TRUE(tape.findTimestamps());
        ASSERT_TRUE(tape.report.analysis.app);
        EXPECT_EQ(tape.report.analysis.app->checkHeight.getName(), c.chosen);
        EXPECT_EQ(tape.report.analysis.app->begin.index, c.begin);
        EXPECT_EQ(log.count(c.line), 1) << log.dump();
    }
}

// Samples 0.1 s apart, the contact at sample 20: attitude, wind, speed and
// elevation from sample 19, the position from sample 20, the peaks over the
// samples up to the first one more than 1.5 s after the contact.
TEST_F(TapeLandingTest, ATouchdownsFiguresComeFromContactTheSampleBeforeAndTheNextSeconds) {
    record(40, 0.1, [](std::size_t i) {
        Values v = onEastRunway(-100.0 + 20.0 * static_cast<double>(i), i == 20 ? -2.5 : 7);
        v[kG] = 1.0;
        v[kFpmAgl] = -100;
        const std::map<std::size_t, std::pair<double, double>> peaks = {
            {20, {1.0, -300}}, {25, {1.9, -450}}, {30, {1.4, -200}}, {35, {1.6, -400}}, {36, {2.5, -500}},
            {37, {3.0, -900}}};
        if (peaks.count(i)) {
            v[kG] = peaks.at(i).first;
            v[kFpmAgl] = peaks.at(i).second;
        }
        const bool before = i == 19;
        v["sim/flightmodel/position/phi"] = before ? 2.5 : 9;
        v["sim/weather/wind_direction_degt"] = before ? 250 : 90;
        v["kelvo/glideward/wx/wind_speed_kn"] = before ? 12 : 40;
        v[kPitch] = before ? 4.5 : -1;
        v["sim/flightmodel/position/beta"] = before ? -3 : 8;
        v[kMsl] = before ? 505 : 700;
        v[kAgl] = before ? 5 : 0;
        v["sim/flightmodel/position/indicated_airspeed"] = before ? 132.25 : 60;
        return v;
    });
    markLanding({20}, std::nullopt);
    Touchdown& t = tape.report.analysis.touchdowns[0];
    LogWatch log;
    tape.analyzeTouchdown(t);
    EXPECT_NEAR(t.threshold_dist, 300, metres(300));
    EXPECT_NEAR(t.centerline_dist, -2.5, metres(2.5));
    EXPECT_FLOAT_EQ(t.bank, 2.5);
    EXPECT_FLOAT_EQ(t.wind_dir, 250);
    EXPECT_FLOAT_EQ(t.wind_kn, 12);
    EXPECT_FLOAT_EQ(t.pitch_gnd, 4.5);
    EXPECT_FLOAT_EQ(t.crab, -3);
    EXPECT_FLOAT_EQ(t.elevation, 500);
    EXPECT_FLOAT_EQ(t.kias, 132.25);
    // Sample 35 is exactly 1.5 s after the contact, 36 the first one later.
    EXPECT_FLOAT_EQ(t.g_vertical, 2.5);
    EXPECT_FLOAT_EQ(t.fpm_agl, -500);
    EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
}

TEST_F(TapeLandingTest, PeaksEndWithTheTapeAndStayUnsetWithoutComparableValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    record(12, 0.1, [&](std::size_t i) {
        Values v = onEastRunway(300);
        v[kG] = i >= 10 ? nan : 1.2;
        v[kFpmAgl] = i == 11 ? -250 : nan;
        return v;
    });
    markLanding({10}, std::nullopt);
    Touchdown& t = tape.report.analysis.touchdowns[0];
    LogWatch log;
    tape.analyzeTouchdown(t);
    EXPECT_FLOAT_EQ(t.g_vertical, -9999);
    EXPECT_FLOAT_EQ(t.fpm_agl, -250);
    EXPECT_EQ(log.count("[ERROR] Could not calculate touchdowns g-force"), 1);
    EXPECT_EQ(log.count("[ERROR] Could not calculate touchdowns fpm"), 0);
}

namespace {
// A rollout sampled every 0.5 s, 100 m apart from 600 m before the
// threshold: the first touchdown at sample 9 (300 m), the last at 11, the
// rollout's end at 20 (sample 19 is 1300 m past the threshold). 60 ft above
// the ground at sample 6 (0 m: the last one above 50 ft), 40 ft at 7.
Values rolloutSample(std::size_t i) {
    const double along = -600.0 + 100.0 * static_cast<double>(i);
    Values v = onEastRunway(along, i == 13 ? -4 : (i == 19 ? 6 : 1));
    const std::map<std::size_t, double> heights = {{5, 80}, {6, 60}, {7, 40}, {8, 20}};
    v[kAgl] = i < 5 ? 100 : (heights.count(i) ? heights.at(i) : 0);
    v[kOnGround] = i >= 9 && i != 15 ? 1 : 0;
    v[kPitch] = i == 15 ? 7 : (i == 16 ? 3.5 : (i == 19 ? 9 : 1));
    return v;
}
}  // namespace

// The figures of the spec's example: touchdown 300 m past the threshold, the
// rollout ending 1300 m past it on a runway with 2500 m useable.
TEST_F(TapeLandingTest, RolloutFiguresBetweenTheTouchdownsAndTheEnd) {
    record(25, 0.5, rolloutSample);
    markLanding({9, 11}, 20);
    LogWatch log;
    EXPECT_TRUE(tape.analyzeRollout(tape.report.analysis.rollout, tape.report.analysis.touchdowns,
                                    tape.report.analysis.rwy));
    ASSERT_TRUE(tape.report.analysis.rollout) << log.dump();
    const Rollout& r = *tape.report.analysis.rollout;
    EXPECT_NEAR(r.roll_dist, 1000, metres(1000));
    EXPECT_NEAR(r.rwy_remaining, 1200, metres(1300));
    // From the last sample above 50 ft (sample 6, at the threshold).
    EXPECT_NEAR(r.landing_dist50, 1300, metres(1300));
    // Samples 11 to 18: the offset at 19 and the pitch while airborne at 15 do not count.
    EXPECT_NEAR(r.centerline_dist.max, 4, 0.5);
    EXPECT_FLOAT_EQ(r.pitch.max, 3.5);
    EXPECT_EQ(r.end.index, 20u);
    EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
}

// Every failure empties the rollout, so the report counts as incomplete.
TEST_F(TapeLandingTest, ARolloutThatCannotBeMeasuredIsEmptied) {
    struct Case {
        const char* what;
        std::size_t last, end;
        std::function<void(std::size_t, Values&)> change;
        const char* line;
    };
    const Case cases[] = {
        {"the end right after the last touchdown", 11, 12, nullptr,
         "[ERROR] Could not calculate max centerline deviation!. (Rollout size 0)"},
        {"airborne on every rollout sample", 11, 15, [](std::size_t i, Values& v) { if (i >= 11) v[kOnGround] = 0; },
         "[ERROR] Could not calculate max pitch during rollout. (Rollout size 3)"},
        {"never above 50 ft before the touchdown", 11, 20,
         [](std::size_t i, Values& v) { if (i < 9) v[kAgl] = i == 2 ? 45.5 : 30; },
         "[ERROR] Could not calculate landing distance above 50ft obstacle. (Max alt: 45.500000)"},
        {"exactly 50 ft is not above 50 ft", 11, 20, [](std::size_t i, Values& v) { if (i == 6) v[kAgl] = 50; },
         "[ERROR] Could not calculate landing distance above 50ft obstacle. (Max alt: 50.000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tape = Tape();
        record(25, 0.5, [&](std::size_t i) {
            Values v = rolloutSample(i);
            if (c.change) c.change(i, v);
            return v;
        });
        markLanding({9, c.last}, c.end);
        LogWatch log;
        EXPECT_FALSE(tape.analyzeRollout(tape.report.analysis.rollout, tape.report.analysis.touchdowns,
                                         tape.report.analysis.rwy));
        EXPECT_FALSE(tape.report.analysis.rollout);
        EXPECT_EQ(log.count(c.line), 1) << log.dump();
    }
    LogWatch log;
    std::optional<Rollout> none;
    EXPECT_FALSE(tape.analyzeRollout(none, tape.report.analysis.touchdowns, eastRunway()));
    EXPECT_EQ(log.count("[ERROR] Could not analyze rollout"), 1);
}

namespace {
// An approach sampled every 0.5 s from 1000 m before the threshold, 50 m
// apart: the check height crossed at sample 4, 150 ft at 30, the touchdown at
// 40. Sample 20 is the nearest to the threshold, 7 m past it.
Values approachSample(std::size_t i) {
    const double along = -1000.0 + 50.0 * static_cast<double>(i) + (i == 20 ? 7 : 0);
    Values v = onEastRunway(along);
    v[kAgl] = 400 - 10.0 * static_cast<double>(i);
    v[kMsl] = v[kAgl] + (i == 19 ? 510 : 500);
    v["sim/flightmodel/position/vh_ind_fpm"] = -700;
    v["sim/flightmodel/position/indicated_airspeed"] = i == 12 ? 160 : 135;
    v["sim/cockpit/radios/nav1_vdef_dot"] = i == 10 ? -0.8 : (i == 30 ? 2.0 : 0.1);
    v["sim/cockpit/radios/nav1_hdef_dot"] = i == 8 ? 2.0 : 0.2;
    v["gw/test/hdef"] = i == 9 ? -1.2 : 0.3;
    return v;
}
}  // namespace

TEST_F(TapeLandingTest, ApproachFiguresOverTheCheckHeightWindow) {
    hostdata::defineFloat("gw/test/hdef", 0);
    samples->live.getAdditional("gw/test/hdef", false);
    AircraftConfig::Instance()->replaceDref = {{"sim/cockpit/radios/nav1_hdef_dot", "gw/test/hdef"}};
    record(45, 0.5, approachSample);
    markLanding({40}, std::nullopt);
    Approach approach;
    tape.setTimestamp(approach.begin, 4);
    tape.setTimestamp(approach.end, 30);
    LogWatch log;
    tape.analyzeApproach(approach);
    EXPECT_FLOAT_EQ(approach.crossing_height, 200);
    EXPECT_FLOAT_EQ(approach.elevation, 500);
    EXPECT_FLOAT_EQ(approach.sinkrate.max, -700);
    EXPECT_FLOAT_EQ(approach.sinkrate.min, -700);
    // One sample at 160 kn is no held maximum.
    EXPECT_FLOAT_EQ(approach.kias.min, 135);
    EXPECT_FLOAT_EQ(approach.kias.max, 135);
    // Samples 4 to 29; the localizer from the profile's replacement.
    EXPECT_FLOAT_EQ(approach.gs_dev.max, 0.8f);
    EXPECT_FLOAT_EQ(approach.loc_dev.max, 1.2f);
    EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
}

// The aircraft's plug-in published the deviations' replacements only at
// sample 15, where the live snapshot took them: the analysis, on its own
// thread, reads the simulator's own deviations in the samples before.
TEST_F(TapeLandingTest, DeviationsOfSamplesRecordedWithoutTheReplacementsAreTheSimulatorsOwn) {
    AircraftConfig::Instance()->replaceDref = {{"sim/cockpit/radios/nav1_hdef_dot", "gw/test/hdef"},
                                               {"sim/cockpit/radios/nav1_vdef_dot", "gw/test/vdef"}};
    constexpr std::size_t kPublished = 15;
    record(45, 0.5, [this](std::size_t i) {
        Values v = approachSample(i);  // own: glideslope -0.8 at 10, localizer 2.0 at 8
        if (i < kPublished) {
            v.erase("gw/test/hdef");
            return v;
        }
        if (i == kPublished) {
            for (const char* name : {"gw/test/hdef", "gw/test/vdef"}) {
                hostdata::defineFloat(name, 0);
                samples->live.getAdditional(name, false);  // as the main loop takes them
            }
        }
        v["gw/test/vdef"] = i == 20 ? 1.5 : 0.1;
        return v;
    });
    markLanding({40}, std::nullopt);
    Approach approach;
    tape.setTimestamp(approach.begin, 4);
    tape.setTimestamp(approach.end, 30);
    EarthNav::Instance();  // made on the simulator thread, as the plug-in does
    LogWatch log;
    std::string failure;
    std::thread analysis([&] {
        try {
            tape.analyzeApproach(approach);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    analysis.join();
    EXPECT_EQ(failure, "");
    EXPECT_FLOAT_EQ(approach.gs_dev.max, 1.5f) << "the replacement from sample 15 on";
    EXPECT_FLOAT_EQ(approach.loc_dev.max, 2.0f) << "the simulator's own before";
    EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
}

TEST_F(TapeLandingTest, ApproachFiguresThatCannotBeFoundKeepTheirSentinels) {
    // NAV1 not tuned: deviations of 0 are figures, not failures. Every sample
    // is more than 999 m before the threshold.
    record(45, 0.5, [](std::size_t i) {
        Values v = approachSample(i);
        v.erase("gw/test/hdef");
        const Values far = onEastRunway(-3000 + static_cast<double>(i));
        v.insert_or_assign(kLatitude, far.at(kLatitude));
        v.insert_or_assign(kLongitude, far.at(kLongitude));
        v["sim/cockpit/radios/nav1_vdef_dot"] = 0;
        v["sim/cockpit/radios/nav1_hdef_dot"] = 0;
        return v;
    });
    markLanding({40}, std::nullopt);
    Approach approach;
    tape.setTimestamp(approach.begin, 4);  // the 150 ft gate was not found: end 0
    LogWatch log;
    tape.analyzeApproach(approach);
    EXPECT_FLOAT_EQ(approach.crossing_height, -9999);
    EXPECT_FLOAT_EQ(approach.elevation, -9999);
    EXPECT_FLOAT_EQ(approach.sinkrate.max, -700);
    EXPECT_FLOAT_EQ(approach.sinkrate.min, -9999);
    EXPECT_FLOAT_EQ(approach.kias.min, 9999);
    EXPECT_FLOAT_EQ(approach.gs_dev.max, -9999);  // no sample from 4 to -1
    EXPECT_TRUE(log.inOrder({"[ERROR] Could not find threshold crossing height",
                             "[ERROR] Could not find threshold elevation",
                             "[ERROR] Filter error: Duration to short: sim/flightmodel/position/vh_ind_fpm",
                             "[ERROR] Could not calculate min sinkrate",
                             "[ERROR] Could not calculate max gs deviation",
                             "[ERROR] Could not calculate max loc deviation",
                             "[ERROR] Filter error: Duration to short: sim/flightmodel/position/indicated_airspeed",
                             "[ERROR] Could not calculate min kias"}))
        << log.dump();
    EXPECT_EQ(log.count("Could not calculate max sinkrate"), 0);
    EXPECT_EQ(log.count("Could not calculate max kias"), 0);

    tape.setTimestamp(approach.end, 30);
    approach.gs_dev.max = approach.loc_dev.max = -9999;
    tape.analyzeApproach(approach);
    EXPECT_FLOAT_EQ(approach.gs_dev.max, 0);
    EXPECT_FLOAT_EQ(approach.loc_dev.max, 0);
}
