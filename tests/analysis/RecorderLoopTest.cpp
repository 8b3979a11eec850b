// The recorder's loop in the headless host, with the published datarefs that
// its live snapshot reads: when it runs, how often, what it refreshes and
// drives, and how it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/CustomDatarefHandler.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "navdata/EarthNav.h"
#include "RegisteredLoops.h"
#include "Signature.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportWindow.h"

namespace {

class RecorderLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = hostdata::resetAsPlugin();
        gwtest::resetComponents();
        *AircraftConfig::Instance() = AircraftConfig("A320", "Someone", false);
        handler = std::make_unique<CustomDatarefHandler>();
        // Counts the recorder's cycles by the snapshot's time stamps; the
        // snapshot keeps the stamp of an earlier test's last cycle.
        lastStamp = recorder()->liveSnapshot.getTimestamp();
        host().addFrameHook([this] {
            const auto stamp = recorder()->liveSnapshot.getTimestamp();
            if (stamp != lastStamp) ++cycles;
            lastStamp = stamp;
        });
    }
    void TearDown() override {
        recorder()->stop();
        gwtest::resetComponents();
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
    EXPECT_EQ(gwtest::liveRegisteredLoops(host(), plugin), 2);  // the handler's and the recorder's
    host().runFor(3.1);
    recorder()->stop();
    EXPECT_EQ(gwtest::liveRegisteredLoops(host(), plugin), 1);
    host().runFrames(1);  // the counter notes a cycle one frame late
    EXPECT_EQ(cyclesDuring(2.0), 0);
    recorder()->stop();  // again: nothing happens
    // Enabling twice in a row registers once.
    recorder()->setAircraftEnabled(true);
    recorder()->setAircraftEnabled(true);
    EXPECT_EQ(gwtest::liveRegisteredLoops(host(), plugin), 2);
    host().runFor(3.1);
    EXPECT_GT(cyclesDuring(1.0), 0);
    recorder()->setAircraftEnabled(false);
    EXPECT_EQ(gwtest::liveRegisteredLoops(host(), plugin), 1);
    EXPECT_EQ(countLines("[INFO] Glideaward is disabled for this aircraft (A320)."), 1);
}

// A profile disabled meanwhile stops the loop at its next call.
TEST_F(RecorderLoopTest, ADisabledProfileStopsTheLoopAtItsNextCall) {
    recorder()->setAircraftEnabled(true);
    AircraftConfig::Instance()->enabled = false;
    EXPECT_EQ(cyclesDuring(3.1), 0);
    EXPECT_EQ(gwtest::liveRegisteredLoops(host(), plugin), 1);
    EXPECT_EQ(countLines("[INFO] Glideaward is disabled for this aircraft (A320)."), 1);
    EXPECT_EQ(countLines("Go to Plugins->Glideward->Settings->Aircraft to enable this aircraft"), 1);
    EXPECT_EQ(cyclesDuring(2.0), 0);
}

namespace {

constexpr double kKnotsPerMps = 1.94384;

// The recorder's loop with the aircraft flown by setting the simulator's
// values: the recording follows the flight phase.
class RecordingTest : public RecorderLoopTest {
protected:
    void SetUp() override {
        RecorderLoopTest::SetUp();
        GeneralConfig::Instance()->reportAutoSave = false;
        fly(0, true, 0, 0.1);
        recorder()->setAircraftEnabled(true);
        host().runFor(3.1);
    }

    // Holds the state for `seconds`: height above ground in metres, ground
    // contact, ground speed in knots.
    void fly(double heightM, bool onGround, double groundSpeedKn, double seconds) {
        host().set("sim/flightmodel/position/y_agl", heightM);
        host().set("sim/flightmodel/failures/onground_any", onGround ? 1 : 0);
        host().set("sim/flightmodel/position/groundspeed", groundSpeedKn / kKnotsPerMps);
        host().set("sim/flightmodel/engine/ENGN_running", std::vector<int>{1, 1});
        host().runFor(seconds);
    }

    // The plug-in's track is no longer published, so that the runway
    // detection fails on every cycle.
    void withdrawTheTrack() {
        XPLMUnregisterDataAccessor(XPLMFindDataRef("kelvo/glideward/position/true_track"));
        try {
            recorder()->liveSnapshot.init({});
        } catch (const AdditionalDatarefNotFoundException&) {
        }
    }

    std::vector<std::size_t> tapeSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& tape : recorder()->tapes) sizes.push_back(tape->recording.size());
        return sizes;
    }
};

}  // namespace

// Nothing of the ground run before the take-off is recorded; from the first
// FLIGHT call on, every call appends one sample.
TEST_F(RecordingTest, RecordsInFlightAndRolloutOnly) {
    fly(0, true, 140, 2.0);  // take-off run: DEP
    EXPECT_EQ(tapeSizes(), std::vector<std::size_t>{0});
    fly(50, false, 150, 1.0);  // FLIGHT, five calls a second
    ASSERT_EQ(Phase::Instance()->get(), FLIGHT);
    const std::size_t inFlight = tapeSizes().at(0);
    EXPECT_NEAR(static_cast<double>(inFlight), 5, 1);
    fly(10, false, 140, 1.0);  // every frame below 20 m
    EXPECT_NEAR(static_cast<double>(tapeSizes().at(0) - inFlight), 50, 1);

    // A replay records nothing.
    host().set("sim/time/is_in_replay", 1);
    const std::size_t beforeReplay = tapeSizes().at(0);
    fly(10, false, 140, 1.0);
    EXPECT_EQ(tapeSizes().at(0), beforeReplay);
    host().set("sim/time/is_in_replay", 0);

    fly(0, true, 130, 1.0);
    ASSERT_EQ(Phase::Instance()->get(), ROLLOUT);
    const std::size_t inRollout = tapeSizes().at(0);
    EXPECT_GT(inRollout, beforeReplay + 45);
    LogWatch log;
    fly(0, true, 20, 0.1);  // TAXI ends the recording
    ASSERT_EQ(Phase::Instance()->get(), TAXI);
    EXPECT_TRUE(recorder()->tapes.at(0)->isLocked());
    fly(0, true, 20, 1.0);
    EXPECT_EQ(tapeSizes().at(0), inRollout);
    EXPECT_EQ(log.count("[DEBUG] Recording finished. Total: 1"), 1) << log.dump();
    EXPECT_EQ(log.count("Starting new Recording."), 0);
}

// A touch-and-go: the ended tape is analysed, and the call that ended it
// starts the next tape with its own sample.
TEST_F(RecordingTest, ATouchAndGoStartsTheNextTapeInTheSameCall) {
    fly(50, false, 150, 1.0);
    fly(0, true, 130, 1.0);
    ASSERT_EQ(Phase::Instance()->get(), ROLLOUT);
    const std::size_t firstTape = tapeSizes().at(0);
    LogWatch log;
    host().set("sim/flightmodel/position/y_agl", 40);
    host().set("sim/flightmodel/failures/onground_any", 0);
    // The published height follows one frame later; then one recorder call.
    host().runFrames(2);
    ASSERT_EQ(Phase::Instance()->get(), FLIGHT);
    EXPECT_EQ(tapeSizes(), (std::vector<std::size_t>{firstTape, 1}));
    EXPECT_TRUE(recorder()->tapes[0]->isLocked());
    EXPECT_FALSE(recorder()->tapes[1]->isLocked());
    EXPECT_TRUE(log.inOrder({"[DEBUG] Phase change: ROLLOUT -> FLIGHT", "[DEBUG] Recording finished. Total: 1",
                             "[DEBUG] Starting new Recording."}))
        << log.dump();
    recorder()->joinAnalyses();
    EXPECT_EQ(log.count("| Converting"), 1);

    // Stopping drops both tapes; the next start begins with one empty tape.
    recorder()->stop();
    EXPECT_TRUE(recorder()->tapes.empty());
    recorder()->setAircraftEnabled(true);
    EXPECT_EQ(tapeSizes(), std::vector<std::size_t>{0});
}

namespace {

const std::string kRunwayDetectionStep =
    gwtest::signatures("static float Recorder::flightLoopCallback(float, float, int, void*)");
const std::string kRunwayDetectionFailure =
    "[FATAL] Exception in(" + kRunwayDetectionStep + ") = Dataref not found";

// The runway detection's count lines among `lines`, and the failures they count.
struct RunwayDetectionCounts {
    int lines = 0;
    long long failures = 0;
};
RunwayDetectionCounts runwayDetectionCounts(const std::vector<std::string>& lines) {
    static const std::regex count(
        R"(\[FATAL\] (\d+) further failures? of the runway detection in \((.*)\) (?:were|was) not logged, )"
        R"(by reason: "Dataref not found" \((\d+)\)\n)");
    RunwayDetectionCounts counts;
    std::smatch match;
    for (const std::string& line : lines) {
        if (!std::regex_search(line, match, count)) continue;
        EXPECT_EQ(match[2], kRunwayDetectionStep) << line;
        EXPECT_EQ(match[1], match[3]) << line;
        ++counts.lines;
        counts.failures += std::stoll(match[1]);
    }
    return counts;
}

}  // namespace

// A runway detection that fails on every cycle (here the plug-in's track is
// no longer published) keeps neither the flight phase nor the recording from
// going on, and the loop logs the failure once while it lasts.
TEST_F(RecordingTest, AFailingDetectionLeavesThePhaseAndTheRecordingGoingOn) {
    withdrawTheTrack();
    LogWatch log;
    fly(50, false, 150, 1.0);
    ASSERT_EQ(Phase::Instance()->get(), FLIGHT);
    EXPECT_NEAR(static_cast<double>(tapeSizes().at(0)), 5, 1);
    fly(10, false, 140, 1.0);  // every frame
    EXPECT_GT(tapeSizes().at(0), 50u);
    EXPECT_EQ(log.count(kRunwayDetectionFailure), 1) << log.dump();
    EXPECT_EQ(log.count("[FATAL]"), 1);
}

// The same failure through a minute near the ground, where the loop runs
// every frame: one line, and a line that counts the failures since and names
// the step. A stop says at once the count of those not said yet; started
// again (a disable and enable, an aircraft change), the recorder logs the
// failure again, and its lines count none from before the stop.
TEST_F(RecordingTest, AFailureThatGoesOnIsLoggedOnceAndCountedUntilTheStop) {
    withdrawTheTrack();
    // The counter notes a cycle in the next frame: the last one before the
    // failures ran through.
    const int cyclesAtStart = cycles + 1;
    LogWatch before;
    fly(50, false, 150, 1.0);
    fly(10, false, 140, 60.0);
    ASSERT_EQ(Phase::Instance()->get(), FLIGHT);
    EXPECT_GT(tapeSizes().at(0), 3000u) << "every frame";
    EXPECT_EQ(before.count(kRunwayDetectionFailure), 1) << before.dump();
    const RunwayDetectionCounts inTheMinute = runwayDetectionCounts(before.lines());
    EXPECT_EQ(inTheMinute.lines, 1) << "a minute's count\n" << before.dump();
    EXPECT_EQ(before.count("[FATAL]"), 2);

    LogWatch atStop;
    recorder()->stop();
    EXPECT_EQ(atStop.lines().size(), 1u) << atStop.dump();
    EXPECT_EQ(runwayDetectionCounts(atStop.lines()).lines, 1) << atStop.dump();
    host().runFrames(1);  // the counter notes the last cycle
    const int failedCycles = cycles - cyclesAtStart;
    EXPECT_EQ(1 + inTheMinute.failures + runwayDetectionCounts(atStop.lines()).failures, failedCycles)
        << "every failed cycle logged or counted";

    const int cyclesBeforeTheStart = cycles;
    recorder()->start();
    LogWatch after;
    fly(10, false, 140, 3.1 + 60.0);
    recorder()->stop();
    host().runFrames(1);
    ASSERT_FALSE(after.lines().empty());
    EXPECT_NE(after.lines().front().find(kRunwayDetectionFailure), std::string::npos) << after.dump();
    EXPECT_EQ(after.count(kRunwayDetectionFailure), 1) << after.dump();
    EXPECT_EQ(1 + runwayDetectionCounts(after.lines()).failures, cycles - cyclesBeforeTheStart)
        << "the failures since the start, none from before";
}

namespace {

// A north-south runway 45 m wide whose centre line lies `offsetM` metres east
// of the aircraft at (45.5, 10.0), as the runway detection measures it.
Rwy_struct runwayBeside(AllDref sample, double offsetM) {
    Rwy_struct runway;
    runway.width = 45;
    runway.begin.name = "36";
    const auto placed = [&runway](double eastDeg) {
        runway.begin.lat = 45.49;
        runway.end.lat = 45.51;
        runway.begin.lon = runway.end.lon = 10.0 + eastDeg;
    };
    // The measured offset grows with the shift east: bisect for it.
    double low = 0, high = 0.01;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        placed(mid);
        if (std::fabs(EarthNav::Instance()->getRunway(sample, runway).centerline) < offsetM)
            low = mid;
        else
            high = mid;
    }
    placed(high);
    return runway;
}

}  // namespace

// The newest report shows at the moment the show mode names; a pending
// report waits, and leaving the mode's table never shows nor clears it.
TEST_F(RecordingTest, TheNewestReportShowsWhenItsShowModeSaysSo) {
    host().set("sim/flightmodel/position/latitude", 45.5);
    host().set("sim/flightmodel/position/longitude", 10.0);
    fly(0, true, 5, 0.1);
    const AllDref here(recorder()->liveSnapshot);

    struct Case {
        const char* what;
        int showMode;
        double offsetM;  // of the aircraft from the landing runway's centre line
        PhaseEnum phase;
        bool shortReport;
        bool shown;
        bool stillPending;
    };
    const Case cases[] = {
        {"never: the pending report is dropped", 0, 0, DEP, true, false, false},
        {"below taxi speed: at once", 1, 0, DEP, true, true, false},
        {"below taxi speed, detailed report", 1, 0, DEP, false, true, false},
        {"vacated: still on the runway", 2, 0, DEP, true, false, true},
        {"vacated: 75.9 m counts as 75, not beyond 45 + 30 m", 2, 75.9, DEP, true, false, true},
        {"vacated: 76 m", 2, 76.05, DEP, true, true, false},
        {"at the gate: not yet", 3, 0, DEP, true, false, true},
        {"at the gate", 3, 0, GATE, true, true, false},
        {"a mode outside the table", 7, 0, GATE, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportWindow::Instance()->hide();
        DetailedReportWindow::Instance()->hide();
        GeneralConfig::Instance()->reportShowMode = c.showMode;
        GeneralConfig::Instance()->shortReportEnabled = c.shortReport;
        GeneralConfig::Instance()->reportHideTime = 42;
        Phase::Instance()->setDisabled(false);
        Phase::Instance()->onPhaseChange(c.phase);
        {
            std::lock_guard<std::mutex> guard(recorder()->reportsLock);
            recorder()->lastRunway = runwayBeside(here, c.offsetM);
        }
        host().set("sim/flightmodel/engine/ENGN_running", std::vector<int>{0, 0});
        host().set("sim/flightmodel/position/groundspeed", 0);
        host().runFrames(3);
        const bool shortShown = ReportWindow::Instance()->GetVisible();
        const bool detailedShown = DetailedReportWindow::Instance()->GetVisible();
        EXPECT_EQ(shortShown || detailedShown, c.shown);
        if (c.shown) {
            EXPECT_EQ(shortShown, c.shortReport);
        }
        std::lock_guard<std::mutex> guard(recorder()->reportsLock);
        EXPECT_EQ(recorder()->lastRunway.has_value(), c.stillPending);
    }
    // Shown for the settings' hide time.
    EXPECT_TRUE(ReportWindow::Instance()->hideTime);
    Phase::Instance()->setDisabled(false);
}
