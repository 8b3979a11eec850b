// The whole plug-in, in-process in the headless host over the fixture
// simulator folder: the database loads the fixture airports and navaids on its
// threads, the recorder's loop detects the runway and the tuned navaids from
// the live snapshot, and the published datarefs show them to other plug-ins.
// The database is process-wide, so every case needs a process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginInProcess.h"
#include "navdata/FixtureWorld.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/AllDref.h"
#include "core/PublishedDatarefs.h"
#include "navdata/EarthNav.h"
#include "rules/AircraftConfig.h"
#include "support/ProcessOfItsOwn.h"

namespace fs = std::filesystem;

namespace {

const bool kEachDetectionTestAlone = gwtest::eachInAProcessOfItsOwn("LiveDetectionTest.*");

class LiveDetectionTest : public PluginInProcessTest {
protected:
    void SetUp() override {
        PluginInProcessTest::SetUp();
        fs::copy(fixture::simFolder(), simRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        host.setText("sim/aircraft/view/acf_ICAO", "A320");
        host.setText("sim/aircraft/view/acf_author", "Someone");
        host.set("sim/flightmodel/position/magnetic_variation", 0);
        simhost::InProcessPlugin other;
        other.name = "another plug-in";
        reader = host.addInProcessPlugin(other);
        ASSERT_NO_FATAL_FAILURE(startPlugin());
    }
    void TearDown() override {
        plugin.disable();
        PluginInProcessTest::TearDown();
    }

    // The aircraft at a position, tracking and heading `track` true.
    void place(const Position& at, double track) {
        host.set("sim/flightmodel/position/latitude", at[0]);
        host.set("sim/flightmodel/position/longitude", at[1]);
        host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot", track);
        host.set("sim/flightmodel/position/true_psi", track);
    }

    // Runs the simulator until the condition holds, giving the database's
    // threads real time to finish between simulated seconds.
    template <typename Condition>
    bool runUntil(Condition condition, double maxSeconds = 120) {
        for (double t = 0; t < maxSeconds; t += 1.0) {
            if (condition()) return true;
            host.runFor(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }

    // Published values as another plug-in reads them.
    double value(const std::string& name) {
        double result = 0;
        host.runAs(reader, [&] {
            const XPLMDataRef ref = XPLMFindDataRef(("kelvo/glideward/" + name).c_str());
            result = XPLMGetDataRefTypes(ref) == xplmType_Int ? XPLMGetDatai(ref) : XPLMGetDataf(ref);
        });
        return result;
    }
    std::string text(const std::string& name) {
        std::string result;
        host.runAs(reader, [&] { result = published::readText(XPLMFindDataRef(("kelvo/glideward/" + name).c_str())); });
        return result;
    }

    int countLines(const std::string& text) const {
        int n = 0;
        for (const std::string& line : host.logLines()) n += line.find(text) != std::string::npos;
        return n;
    }

    simhost::Plugin reader;
};

}  // namespace

TEST_F(LiveDetectionTest, PublishesTheRunwayAndTheTunedIlsOfTheLiveAircraft) {
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    const Position rolling = fixture::onRunway(r27R, 500);
    place(rolling, r27R.rwyHDG_t);
    host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(runUntil([&] { return value("live/runway/detected") == 1 && value("live/app/gs/type") == 6; }));

    EXPECT_EQ(text("live/airport/icao"), "XGAA");
    EXPECT_EQ(text("live/runway/name"), "27R");
    EXPECT_NEAR(value("live/runway/hdg_true"), r27R.rwyHDG_t, 1e-4);
    EXPECT_NEAR(value("live/runway/cte"), 0, 2);
    EXPECT_NEAR(value("live/runway/atd"), 500, 4);
    // IGAA's localizer and glideslope; IAGA on the same frequency points away.
    EXPECT_EQ(value("live/app/loc/type"), 4);
    EXPECT_EQ(text("live/app/loc/ident"), "IGAA");
    EXPECT_EQ(text("live/app/loc/airport_icao"), "XGAA");
    EXPECT_EQ(text("live/app/loc/runway"), "27R");
    EXPECT_EQ(text("live/app/loc/name"), "ILS-cat-III");
    EXPECT_EQ(value("live/app/loc/freq"), 11030);
    const XPNavAid& loc = fixture::navaid("IGAA", 4);
    EXPECT_NEAR(value("live/app/loc/distance"), W_DIST({loc.lat, loc.lon}, rolling) / 1.852, 0.01);
    EXPECT_EQ(text("live/app/gs/ident"), "IGAA");
    EXPECT_FLOAT_EQ(value("live/app/gs/angle"), 3.0f);
    // The snapshot's own names read the published values back.
    EXPECT_NEAR(Recorder::Instance()->liveSnapshot.getAdditional("kelvo/glideward/position/true_track", false).val(),
                r27R.rwyHDG_t, 1e-4);

    // Beside the runway: nothing, at the next cycle (every frame on the ground).
    place(fixture::onRunway(r27R, 500, -100), r27R.rwyHDG_t);
    host.runFrames(2);
    EXPECT_EQ(value("live/runway/detected"), 0);
    EXPECT_EQ(text("live/airport/icao"), "");

    // XGBB's standalone localizer alone on 108.10; no glideslope.
    host.set("sim/cockpit/radios/nav1_freq_hz", 10810);
    host.runFrames(2);
    EXPECT_EQ(value("live/app/loc/type"), 5);
    EXPECT_EQ(text("live/app/loc/ident"), "IGBB");
    EXPECT_EQ(value("live/app/gs/type"), 0);
    EXPECT_EQ(text("live/app/gs/ident"), "");
}

// The analysis thread asks the same questions about a recorded sample: it
// must not call the simulator, so it works with the heading the simulator
// thread read last.
TEST_F(LiveDetectionTest, DetectionOnAnotherThreadUsesCopiesOnly) {
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    place(fixture::onRunway(r27R, 900, 3), r27R.rwyHDG_t);
    host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(runUntil([&] { return value("live/runway/detected") == 1 && value("live/app/gs/type") == 6; }));

    EarthNav* nav = EarthNav::Instance();
    const AllDref sample(Recorder::Instance()->liveSnapshot);
    // The simulator's heading turns after the last cycle; the thread cannot know.
    host.set("sim/flightmodel/position/true_psi", 92);
    std::optional<OnRunway> runway;
    RunwayPosition position;
    std::vector<XPNavAid> approach;
    std::thread analysis([&] {
        AllDref recorded(sample);
        runway = nav->getRunway(recorded, nav->getNearbyApts());
        position = nav->getRunway(sample, r27R);
        approach = nav->getApproach(sample, nav->getNearbyNav());
    });
    analysis.join();
    EXPECT_TRUE(host.offMainThreadCalls().empty());
    ASSERT_TRUE(runway);
    EXPECT_EQ(runway->runway.begin.name, "27R");
    EXPECT_NEAR(position.threshold, 900, 5);
    EXPECT_NEAR(position.centerline, 3, 2);
    ASSERT_EQ(approach.size(), 2u);
    EXPECT_EQ(approach[0].ident, "IGAA");
    EXPECT_EQ(approach[1].type, 6);
}

// The profile points NAV1 at a dataref nobody publishes: the cycles go on,
// the tuned navaids follow the simulator's own frequency, and the holder's
// line comes once. Published later, the replacement is what the detection
// reads from the main loop's next check on.
TEST_F(LiveDetectionTest, AFrequencyReplacementNobodyPublishesReadsTheSimulatorsOwn) {
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    place(fixture::onRunway(r27R, 500), r27R.rwyHDG_t);
    host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(runUntil([&] { return value("live/runway/detected") == 1 && value("live/app/gs/type") == 6; }));

    AircraftConfig::Instance()->replaceDref = {{"sim/cockpit/radios/nav1_freq_hz", "acf/radios/nav1_missing"}};
    place(fixture::onRunway(r27R, 500, -100), r27R.rwyHDG_t);
    host.set("sim/cockpit/radios/nav1_freq_hz", 10810);
    host.clearLog();
    host.runFrames(5);
    EXPECT_EQ(countLines("[FATAL]"), 0);
    EXPECT_EQ(countLines("[ERROR] Dataref not found (ManagedDataref):acf/radios/nav1_missing"), 1);
    EXPECT_EQ(value("live/runway/detected"), 0) << "renewed";
    EXPECT_EQ(text("live/app/loc/ident"), "IGBB") << "tuned by the simulator's own frequency";

    host.defineDataRef("acf/radios/nav1_missing", xplmType_Int);
    host.set("acf/radios/nav1_missing", 11030);
    host.runFor(1.5);
    EXPECT_EQ(text("live/app/loc/ident"), "IGAA");
    EXPECT_EQ(countLines("[INFO] Live snapshot takes the dataref published since its profile was applied: "
                         "'acf/radios/nav1_missing'"),
              1);
    EXPECT_EQ(countLines("Dataref not found"), 1);
    EXPECT_EQ(countLines("[FATAL]"), 0);
    AircraftConfig::Instance()->replaceDref.clear();
}

// The landing analysis names the approach's navaids of a recorded sample by
// the sample's own track. The heading the simulator thread read last points
// the other way, where IAGA shares IGAA's frequency.
TEST_F(LiveDetectionTest, AnalysedApproachNavaidsFollowTheRecordedTrack) {
    const Rwy_struct& r27R = fixture::runway("XGAA", "27R");
    place(fixture::onRunway(r27R, -3000), r27R.rwyHDG_t);
    host.set("sim/cockpit/radios/nav1_freq_hz", 11030);
    ASSERT_TRUE(plugin.enable());
    ASSERT_TRUE(runUntil([&] { return text("live/app/loc/ident") == "IGAA"; }));
    auto tape = std::make_shared<Tape>();
    for (int i = 0; i < 12; ++i) tape->samples.push_back(AllDref(Recorder::Instance()->liveSnapshot));
    Touchdown touchdown;
    tape->setTimestamp(touchdown.timestamp, 6);
    tape->report.analysis.touchdowns.push_back(touchdown);

    place(fixture::onRunway(r27R, -3000), r27R.rwyHDG_t - 180);
    host.runFrames(3);
    ASSERT_EQ(text("live/app/loc/ident"), "IAGA");

    EarthNav* nav = EarthNav::Instance();
    Approach approach;
    std::vector<XPNavAid> byLiveHeading;
    std::thread analysis([&] {
        tape->findApproachType(approach);
        byLiveHeading = nav->getApproach(tape->samples[0], nav->getNearbyNav());
    });
    analysis.join();
    std::vector<std::string> found;
    for (const XPNavAid& n : approach.nav) found.push_back(n.ident + "/" + std::to_string(n.type));
    EXPECT_EQ(found, (std::vector<std::string>{"IGAA/4", "IGAA/6"}));
    ASSERT_FALSE(byLiveHeading.empty());
    EXPECT_EQ(byLiveHeading[0].ident, "IAGA");
}
