// The recorder's loop in the headless host, with the published datarefs that
// its live snapshot reads: when it runs, how often, what it refreshes and
// drives, and how it stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/Recorder.h"
#include "core/CustomDatarefHandler.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"
#include "rules/AircraftConfig.h"

namespace {

class RecorderLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = hostdata::resetAsPlugin();
        *AircraftConfig::Instance() = AircraftConfig("A320", "Someone", false);
        handler = std::make_unique<CustomDatarefHandler>();
        // Counts the recorder's cycles by the snapshot's time stamps.
        host().addFrameHook([this] {
            const auto stamp = recorder()->liveSnapshot.getTimestamp();
            if (stamp != lastStamp) ++cycles;
            lastStamp = stamp;
        });
    }
    void TearDown() override {
        recorder()->stop();
        handler.reset();
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        hostdata::reset();
    }

    static simhost::Host& host() { return hostdata::host(); }
    static Recorder* recorder() { return Recorder::Instance(); }

    // Cycles of the recorder during the next `seconds` of simulated time.
    int cyclesDuring(double seconds) {
        const int before = cycles;
        host().runFor(seconds);
        return cycles - before;
    }

    int countLines(const std::string& text) const {
        int n = 0;
        for (const std::string& line : host().logLines()) n += line.find(text) != std::string::npos;
        return n;
    }

    simhost::Plugin plugin;
    std::unique_ptr<CustomDatarefHandler> handler;
    boost::posix_time::ptime lastStamp;
    int cycles = 0;
};

}  // namespace

TEST_F(RecorderLoopTest, FirstCycleThreeSecondsAfterEnablingThenByHeight) {
    host().set("sim/flightmodel/position/y_agl", 500);
    recorder()->setAircraftEnabled(true);
    EXPECT_TRUE(host().logContains("[DEBUG] setAircraftEnable(true)"));
    EXPECT_EQ(cyclesDuring(2.98), 0);
    EXPECT_EQ(cyclesDuring(0.04), 1);
    EXPECT_FLOAT_EQ(recorder()->getNextCallbackReturn(), 0.2f);
    EXPECT_EQ(cyclesDuring(1.0), 5);

    struct Row {
        double heightAgl;
        float interval;
        int cyclesPerSecond;
    };
    const Row rows[] = {
        {19.9, -1.0f, 50}, {20, 0.2f, 5}, {999.9, 0.2f, 5}, {1000, 5.0f, 0}, {0, -1.0f, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("height " + std::to_string(r.heightAgl));
        host().set("sim/flightmodel/position/y_agl", r.heightAgl);
        // One call at the old interval picks the new height up.
        host().runFor(5.0);
        EXPECT_FLOAT_EQ(recorder()->getNextCallbackReturn(), r.interval);
        EXPECT_NEAR(cyclesDuring(1.0), r.cyclesPerSecond, 1);
    }
}

// During a replay the loop only refreshes and detects, ten times a second, and
// leaves the interval it chose by height alone.
TEST_F(RecorderLoopTest, ReplayRunsTenTimesASecond) {
    host().set("sim/flightmodel/position/y_agl", 2000);
    recorder()->setAircraftEnabled(true);
    host().runFor(3.1);
    EXPECT_FLOAT_EQ(recorder()->getNextCallbackReturn(), 5.0f);
    host().set("sim/time/is_in_replay", 1);
    host().set("sim/flightmodel/position/y_agl", 5);
    host().runFor(5.0);
    EXPECT_NEAR(cyclesDuring(1.0), 10, 1);
    EXPECT_FLOAT_EQ(recorder()->getNextCallbackReturn(), 5.0f);
    host().set("sim/time/is_in_replay", 0);
    host().runFor(0.2);
    EXPECT_FLOAT_EQ(recorder()->getNextCallbackReturn(), -1.0f);
}

// Each cycle refreshes the live snapshot (the published values among it) and
// renews the detected runway and approach, here from empty nearby lists.
TEST_F(RecorderLoopTest, EveryCycleRefreshesTheSnapshotAndRenewsTheDetection) {
    recorder()->setAircraftEnabled(true);
    host().runFor(3.1);
    host().set("sim/flightmodel/position/elevation", 100);
    EarthNav::Instance()->onRunway = OnRunway{};
    EarthNav::Instance()->onApproach = {XPNavAid(std::string("4 45.5 10.0 320 11030 18 272 IGAA XGAA LI 27R ILS"))};
    host().runFrames(2);
    EXPECT_FLOAT_EQ(recorder()->liveSnapshot.getAdditional("kelvo/glideward/position/altitude_msl_ft", false).val(),
                    static_cast<float>(100 * 3.28084));
    EXPECT_FALSE(EarthNav::Instance()->onRunway);
    EXPECT_TRUE(EarthNav::Instance()->onApproach.empty());
}

TEST_F(RecorderLoopTest, StopUnregistersTheLoop) {
    recorder()->setAircraftEnabled(true);
    EXPECT_EQ(plugin.registrations().flightLoops, 2);  // the handler's and the recorder's
    host().runFor(3.1);
    recorder()->stop();
    EXPECT_EQ(plugin.registrations().flightLoops, 1);
    host().runFrames(1);  // the counter notes a cycle one frame late
    EXPECT_EQ(cyclesDuring(2.0), 0);
    recorder()->stop();  // again: nothing happens
    // Enabling twice in a row registers once.
    recorder()->setAircraftEnabled(true);
    recorder()->setAircraftEnabled(true);
    EXPECT_EQ(plugin.registrations().flightLoops, 2);
    host().runFor(3.1);
    EXPECT_GT(cyclesDuring(1.0), 0);
    recorder()->setAircraftEnabled(false);
    EXPECT_EQ(plugin.registrations().flightLoops, 1);
    EXPECT_EQ(countLines("[INFO] Glideaward is disabled for this aircraft (A320)."), 1);
}

// A profile disabled meanwhile stops the loop at its next call.
TEST_F(RecorderLoopTest, ADisabledProfileStopsTheLoopAtItsNextCall) {
    recorder()->setAircraftEnabled(true);
    AircraftConfig::Instance()->enabled = false;
    EXPECT_EQ(cyclesDuring(3.1), 0);
    EXPECT_EQ(plugin.registrations().flightLoops, 1);
    EXPECT_EQ(countLines("[INFO] Glideaward is disabled for this aircraft (A320)."), 1);
    EXPECT_EQ(countLines("Go to Plugins->Glideward->Settings->Aircraft to enable this aircraft"), 1);
    EXPECT_EQ(cyclesDuring(2.0), 0);
}
