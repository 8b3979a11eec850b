// The flight phase advanced by the recorder's loop in the headless host, from
// the simulator's values through the published datarefs the live snapshot
// reads: the changes it logs, the recordings it ends, and how enabling and
// disabling an aircraft sets it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "core/CustomDatarefHandler.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

namespace {

constexpr double kFeetPerMetre = 3.28084;
constexpr double kKnotsPerMps = 1.94384;

class PhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::resetAsPlugin();
        gwtest::resetComponents();
        *AircraftConfig::Instance() = AircraftConfig("A320", "Someone", false);
        handler = std::make_unique<CustomDatarefHandler>();
        parked();
        Recorder::Instance()->setAircraftEnabled(true);
        host().runFor(3.1);  // the recorder's first call
    }
    void TearDown() override {
        Recorder::Instance()->stop();
        // A landing's recording ended in the test is being analysed: the
        // reset waits for it.
        gwtest::resetComponents();
        handler.reset();
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        hostdata::reset();
    }

    static simhost::Host& host() { return hostdata::host(); }
    static PhaseEnum phase() { return Phase::Instance()->get(); }

    // Sets the aircraft's state and flies with it until the recorder's loop,
    // every 5 s above 1000 m, has seen it.
    void fly(double heightFt, bool onGround, double groundSpeedKn, bool engineRunning = true) {
        host().set("sim/flightmodel/position/y_agl", heightFt / kFeetPerMetre);
        host().set("sim/flightmodel/failures/onground_any", onGround ? 1 : 0);
        host().set("sim/flightmodel/position/groundspeed", groundSpeedKn / kKnotsPerMps);
        host().set("sim/flightmodel/engine/ENGN_running", std::vector<int>{engineRunning ? 1 : 0, 0});
        host().runFor(5.5);
    }
    void parked() { fly(0, true, 0, false); }

    std::unique_ptr<CustomDatarefHandler> handler;
};

}  // namespace

TEST_F(PhaseTest, AFlightFromTheGateToTheGate) {
    EXPECT_EQ(phase(), DEP);
    LogWatch log;
    fly(0, true, 120);  // take-off roll
    EXPECT_EQ(phase(), DEP);
    fly(101, false, 150);
    EXPECT_EQ(phase(), FLIGHT);
    fly(8000, false, 300);
    EXPECT_EQ(phase(), HIGH);
    fly(3000, false, 250);
    EXPECT_EQ(phase(), FLIGHT);
    fly(30, false, 140);
    fly(0, true, 130);
    EXPECT_EQ(phase(), ROLLOUT);
    fly(0, true, 29.5);  // the taxi speed of 30 kn less one is 29 kn
    EXPECT_EQ(phase(), ROLLOUT);
    EXPECT_EQ(log.count("Recording finished"), 0);
    fly(0, true, 28);
    EXPECT_EQ(phase(), TAXI);
    fly(0, true, 0, false);
    EXPECT_EQ(phase(), GATE);
    fly(0, true, 0, true);
    EXPECT_EQ(phase(), DEP);

    // Each change is logged once, although its rule holds for many calls; only
    // entering TAXI ended the recording.
    const std::vector<std::string> changes = {
        "[DEBUG] Phase change: DEP -> FLIGHT",     "[DEBUG] Phase change: FLIGHT -> HIGH",
        "[DEBUG] Phase change: HIGH -> FLIGHT",    "[DEBUG] Phase change: FLIGHT -> ROLLOUT",
        "[DEBUG] Phase change: ROLLOUT -> TAXI",   "[DEBUG] Recording finished. Total: 1",
        "[DEBUG] Phase change: TAXI -> GATE",      "[DEBUG] Phase change: GATE -> DEP",
    };
    EXPECT_TRUE(log.inOrder(changes));
    for (const std::string& line : changes) EXPECT_EQ(log.count(line), 1) << line << log.dump();
    EXPECT_EQ(log.count("Phase change"), 7) << log.dump();
}

TEST_F(PhaseTest, ATouchAndGoEndsTheRecordingWhenClimbingAgain) {
    fly(1500, false, 150);
    fly(0, true, 130);
    ASSERT_EQ(phase(), ROLLOUT);
    LogWatch log;
    fly(101, false, 140);
    EXPECT_EQ(phase(), FLIGHT);
    EXPECT_TRUE(log.inOrder({"[DEBUG] Phase change: ROLLOUT -> FLIGHT", "[DEBUG] Recording finished. Total: 1"}));
    EXPECT_EQ(log.count("Recording finished"), 1);
}

TEST_F(PhaseTest, DuringAReplayThePhaseStays) {
    host().set("sim/time/is_in_replay", 1);
    fly(1500, false, 150);
    EXPECT_EQ(phase(), DEP);
    host().set("sim/time/is_in_replay", 0);
    host().runFor(0.5);
    EXPECT_EQ(phase(), FLIGHT);
}

TEST_F(PhaseTest, DisablingTheAircraftHoldsThePhaseAtDisabledUntilEnabledAgain) {
    fly(1500, false, 150);
    ASSERT_EQ(phase(), FLIGHT);
    LogWatch log;
    Recorder::Instance()->setAircraftEnabled(false);
    EXPECT_EQ(phase(), DISABLED);
    EXPECT_STREQ(Phase::getString(phase()), "GATE");
    fly(8000, false, 300);
    EXPECT_EQ(phase(), DISABLED);
    Recorder::Instance()->setAircraftEnabled(true);
    EXPECT_EQ(phase(), DEP);
    // Neither switch is a phase change.
    EXPECT_EQ(log.count("Phase change"), 0) << log.dump();
    host().runFor(3.1);
    EXPECT_EQ(phase(), HIGH);
}
