// The navigation database's detection on dataref samples served by the
// headless host: which values of a sample it reads (the profile's replacement
// for NAV1's frequency only), the aircraft's heading, and the live updates.
// The database is built once per process, as in the simulator, with the
// handles of the simulator's datarefs it reads; a new simulator gives those
// datarefs new handles, so each case needs a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FixtureWorld.h"
#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"
#include "support/ProcessOfItsOwn.h"

namespace {

using fixture::onRunway;

const bool kEachDetectionTestAlone = gwtest::eachInAProcessOfItsOwn("EarthNavDetectionTest.*");

class EarthNavDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
        gwtest::resetComponents();
        nav = EarthNav::Instance();
        fixture::world();
    }
    void TearDown() override {
        EXPECT_TRUE(hostdata::host().offMainThreadCalls().empty());
        EXPECT_TRUE(hostdata::host().faults().empty());
        gwtest::resetComponents();
    }

    // A sample of the simulator with the aircraft there, on that true track,
    // NAV1 on that frequency.
    static AllDref sampleAt(const Position& position, double track, int nav1 = 0) {
        hostdata::setValue("sim/flightmodel/position/latitude", position[0]);
        hostdata::setValue("sim/flightmodel/position/longitude", position[1]);
        hostdata::setValue("kelvo/glideward/position/true_track", track);
        hostdata::setValue("sim/cockpit/radios/nav1_freq_hz", nav1);
        AllDref sample;
        sample.init({});
        sample.update();
        return sample;
    }

    std::optional<OnRunway> detect(const Position& position, double track,
                                   const std::vector<Apt_struct>& airports = fixture::world().airports) {
        AllDref sample = sampleAt(position, track);
        return nav->getRunway(sample, airports);
    }

    std::vector<std::string> tuned(int nav1, float heading,
                                   const std::vector<XPNavAid>& navaids = fixture::world().navaids) {
        hostdata::setValue("sim/flightmodel/position/true_psi", heading);
        std::vector<std::string> result;
        for (const XPNavAid& n : nav->getApproach(sampleAt({45.5, 10.0}, heading, nav1), navaids))
            result.push_back(n.ident + "/" + std::to_string(n.type));
        return result;
    }

    EarthNav* nav = nullptr;
};

}  // namespace

// The sample's position and track decide the runway, the sample's position
// its offsets from one runway, the sample's NAV1 frequency and the
// simulator's true heading the navaids.
TEST_F(EarthNavDetectionTest, ReadsTheSampleAndTheAircraftsHeading) {
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    const Position at = onRunway(r27R, 1000, 4);
    const std::optional<OnRunway> found = detect(at, r27R.rwyHDG_t);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->runway.begin.name, "27R");
    EXPECT_NEAR(found->centerline, 4, 1.5);
    EXPECT_FALSE(detect(at, r27R.rwyHDG_t + 90));

    const RunwayPosition position = nav->getRunway(sampleAt(at, 0), r27R);
    EXPECT_NEAR(position.threshold, 1000, 6);
    EXPECT_NEAR(position.centerline, 4, 1.5);

    // IGAA (course 272) and IAGA (course 92) share 110.30: the heading chooses.
    EXPECT_EQ(tuned(11030, 272), (std::vector<std::string>{"IGAA/4", "IGAA/6"}));
    EXPECT_EQ(tuned(11030, 95), std::vector<std::string>{"IAGA/4"});
    EXPECT_EQ(tuned(10810, 40), std::vector<std::string>{"IGBB/5"});
}

// The analysis of a recorded approach chooses among navaids on one frequency
// by the sample's own true track, not by where the aircraft heads when the
// analysis runs, and reads nothing of the simulator on its thread.
TEST_F(EarthNavDetectionTest, ARecordedApproachIsTunedByTheSamplesOwnTrack) {
    const struct {
        double sampleTrack;
        float headingNow;
        std::vector<std::string> tuned;
    } cases[] = {
        {272, 95, {"IGAA/4", "IGAA/6"}},
        {95, 272, {"IAGA/4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleTrack);
        AllDref sample = sampleAt({45.5, 10.0}, c.sampleTrack, 11030);
        hostdata::setValue("sim/flightmodel/position/true_psi", c.headingNow);
        nav->getApproach(sample, {});  // the aircraft's heading now, read on the simulator thread
        std::vector<std::string> tuned;
        std::thread analysis([&] {
            for (const XPNavAid& n : nav->getRecordedApproach(sample, fixture::world().navaids))
                tuned.push_back(n.ident + "/" + std::to_string(n.type));
        });
        analysis.join();
        EXPECT_EQ(tuned, c.tuned);
    }
}

// A profile that replaces NAV1's frequency dataref: the replacement's value is
// compared, while position and track are never replaced.
TEST_F(EarthNavDetectionTest, Nav1FrequencyIsReadWithTheProfilesReplacement) {
    hostdata::defineInt("acf/radios/nav1_frequency", 10810);
    AircraftConfig::Instance()->replaceDref = {
        {"sim/cockpit/radios/nav1_freq_hz", "acf/radios/nav1_frequency"},
        {"sim/flightmodel/position/latitude", "acf/nowhere"},
        {"kelvo/glideward/position/true_track", "acf/nowhere"},
    };
    EXPECT_EQ(tuned(11030, 272), std::vector<std::string>{"IGBB/5"});

    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    EXPECT_TRUE(detect(onRunway(r27R, 500), r27R.rwyHDG_t));

    // A replacement the simulator does not know is looked up only when there
    // is a navaid to compare it with; then the simulator's own frequency tunes.
    AircraftConfig::Instance()->replaceDref = {{"sim/cockpit/radios/nav1_freq_hz", "acf/nowhere"}};
    LogWatch watch;
    EXPECT_TRUE(tuned(11030, 272, {}).empty());
    EXPECT_EQ(watch.count("Dataref not found"), 0);
    EXPECT_EQ(tuned(11030, 272), (std::vector<std::string>{"IGAA/4", "IGAA/6"}));
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):acf/nowhere"), 1);
}

// The live updates: the recorder's live snapshot against the nearby lists,
// which are empty until the database's searches have run.
TEST_F(EarthNavDetectionTest, UpdatesReplaceTheLiveResultsEvenByNothing) {
    nav->onRunway = OnRunway{};
    nav->onApproach = {fixture::navaid("IGAA", 4)};
    Recorder::Instance()->init();
    Recorder::Instance()->liveSnapshot.update();
    nav->updateOnRunway();
    nav->updateOnApproach();
    EXPECT_FALSE(nav->onRunway);
    EXPECT_TRUE(nav->onApproach.empty());
}
