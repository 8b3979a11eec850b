// A tape in the headless host: the recording window, locking and finishing,
// the helpers over its samples, and the hand-over of a finished report.
#include <gtest/gtest.h>

#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "TapeSamples.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

namespace {

const char* const kRunningTime = "sim/time/total_running_time_sec";

class TapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::resetAsPlugin();
        // The plug-in's settings folder, where the reports folder is made.
        std::filesystem::create_directories("Output/preferences/Glideward");
        gwtest::resetComponents();
        *AircraftConfig::Instance() = AircraftConfig("A320", "Someone", false);
        samples = std::make_unique<tapetest::SampleMaker>();
    }
    void TearDown() override {
        gwtest::resetComponents();
        EXPECT_EQ(Recorder::Instance()->runningAnalyses, 0u);
        EXPECT_TRUE(hostdata::host().offMainThreadCalls().empty());
        EXPECT_TRUE(hostdata::host().faults().empty());
        hostdata::reset();
    }

    // A sample whose simulator running time is `seconds`.
    AllDref atRunningTime(double seconds) { return samples->next(0, {{kRunningTime, seconds}}); }

    static std::vector<double> runningTimes(Tape& tape) {
        std::vector<double> times;
        for (AllDref& sample : tape.recording) times.push_back(sample.getAdditional(kRunningTime, false).val());
        return times;
    }

    std::unique_ptr<tapetest::SampleMaker> samples;
};

}  // namespace

// The window covers 400 s of simulator running time: the oldest sample goes
// once the span exceeds 400.0 s, not when it reaches it; a running time that
// went backwards empties the recording, the new sample included.
TEST_F(TapeTest, RecordingKeepsTheLast400SecondsOfRunningTime) {
    struct Case {
        const char* what;
        std::vector<double> appended;
        std::vector<double> kept;
        int clears;
    };
    const Case cases[] = {
        {"a span of exactly 400.0 s is kept", {10, 200, 410}, {10, 200, 410}, 0},
        {"a span of 400.01 s drops the oldest", {10, 200, 410.01}, {200, 410.01}, 0},
        {"a jump drops every older sample beyond the window", {10, 20, 30, 500}, {500}, 0},
        {"a restart of the simulator empties the tape", {100, 300, 5}, {}, 1},
        {"recording goes on after the restart", {100, 300, 5, 6, 7}, {6, 7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tape tape;
        LogWatch log;
        for (double t : c.appended) tape.add(atRunningTime(t));
        const std::vector<double> kept = runningTimes(tape);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_FLOAT_EQ(kept[i], c.kept[i]);
        EXPECT_EQ(log.count("[DEBUG] Clear tape"), c.clears);
    }
}

TEST_F(TapeTest, ALockedTapeTakesNoSamplesAndIsAnalysedOnce) {
    auto tape = std::make_shared<Tape>();
    tape->add(atRunningTime(10));
    LogWatch log;
    tape->finish();
    tape->finish();
    EXPECT_TRUE(tape->isLocked());
    tape->add(atRunningTime(11));
    Recorder::Instance()->joinAnalyses();
    EXPECT_EQ(tape->recording.size(), 1u);
    EXPECT_EQ(log.count("[ERROR] LOCKED!"), 1);
    EXPECT_EQ(log.count("[ERROR] This tape has already been locked!"), 1);
    EXPECT_EQ(log.count("| Converting"), 1);
}

// What other components own is copied into the report when the recording
// ends; the analysis uses only the copies.
TEST_F(TapeTest, FinishCopiesTheProfileAndThePluginVersionIntoTheReport) {
    AircraftConfig* live = AircraftConfig::Instance();
    live->taxiSpeed = 17;
    live->replaceDref = {{"sim/cockpit/radios/nav1_hdef_dot", "acf/nav1/hdef"}};
    RequirementGroup group{Requirement()};
    group.setGroupName("Stable approach");
    live->requirementGroups = {group};
    GeneralConfig::Instance()->reportAutoSave = false;

    auto tape = std::make_shared<Tape>();
    tape->finish();
    live->taxiSpeed = 25;
    live->requirementGroups.clear();
    Recorder::Instance()->joinAnalyses();

    const Report& report = tape->report;
    EXPECT_EQ(report.version, semver::version(1, 3, 3));
    EXPECT_EQ(report.analysis.aircraft.getICAO(), "A320");
    EXPECT_EQ(report.analysis.aircraft.taxiSpeed, 17);
    EXPECT_EQ(report.analysis.aircraft.replaceDref, live->replaceDref);
    ASSERT_EQ(report.analysis.aircraft.requirementGroups.size(), 1u);
    EXPECT_EQ(report.analysis.aircraft.requirementGroups[0].getGroupName(), "Stable approach");
    EXPECT_FALSE(report.analysis.official);
    EXPECT_FALSE(report.analysis.va);
    EXPECT_EQ(report.virtual_airline, "");
    EXPECT_FALSE(tape->handOver.reportAutoSave);
}

// A recording too short to find a touchdown in ends without a report, and
// the analysis thread lets go of its tape.
TEST_F(TapeTest, AnAnalysisWithoutTimestampsHandsNothingOver) {
    auto tape = std::make_shared<Tape>();
    for (int i = 0; i < 5; ++i) tape->add(samples->next(0.1));
    const std::weak_ptr<Tape> watched = tape;
    LogWatch log;
    tape->finish();
    tape.reset();
    Recorder::Instance()->joinAnalyses();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(log.inOrder({"[DEBUG] ANALYSE time: 00 | Converting",
                             "[ERROR] Could not generate neccescarry timestamps for landing-analysis"}))
        << log.dump();
    EXPECT_EQ(log.count("New report ready!"), 0);
    EXPECT_TRUE(Recorder::Instance()->finishedReports.empty());
    EXPECT_FALSE(Recorder::Instance()->lastRunway);
}

// The hand-over: saved when automatic saving is on, listed in any case, and
// its landing runway arms the automatic showing.
TEST_F(TapeTest, AFinishedReportIsSavedListedAndItsRunwayArmsTheShowing) {
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto-save on" : "auto-save off");
        Recorder* recorder = Recorder::Instance();
        recorder->finishedReports.clear();
        Tape tape;
        tape.handOver.reportAutoSave = autoSave;
        tape.report.analysis.id = boost::uuids::uuid{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
        tape.report.analysis.rwy.begin.name = "27R";
        tape.report.analysis.rwy.width = 45;
        LogWatch log;
        EXPECT_TRUE(tape.postProcessReport(tape.report));
        EXPECT_EQ(log.count("[INFO] New report ready!"), 1);
        const std::string file = "./Output/preferences/Glideward/reports/" +
                                 boost::uuids::to_string(tape.report.analysis.id) + ".report";
        EXPECT_EQ(std::filesystem::exists(file), autoSave) << log.dump();
        std::filesystem::remove(file);
        ASSERT_EQ(recorder->finishedReports.size(), 1u);
        EXPECT_EQ(recorder->finishedReports[0].analysis.id, tape.report.analysis.id);
        ASSERT_TRUE(recorder->lastRunway);
        EXPECT_EQ(recorder->lastRunway->begin.name, "27R");
        EXPECT_FLOAT_EQ(recorder->lastRunway->width, 45);
    }
}

// Samples a second apart; the approach crosses the check height at sample 4,
// the touchdowns are at 8 and 12, the rollout ends at 18.
TEST_F(TapeTest, MarkersStandForTheirSamplesByExactText) {
    Tape tape;
    tape.samples = samples->every(1.0, 20);
    Approach approach;
    tape.setTimestamp(approach.begin, 4);
    tape.report.analysis.app = approach;
    for (std::size_t index : {8, 12}) {
        Touchdown touchdown;
        tape.setTimestamp(touchdown.timestamp, index);
        tape.report.analysis.touchdowns.push_back(touchdown);
    }
    Rollout rollout;
    tape.setTimestamp(rollout.end, 18);
    tape.report.analysis.rollout = rollout;

    struct Case {
        const char* marker;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {"#CH", 4},
        {"#TD-3000ms", 5},  // from the first touchdown
        {"#TD_FIRST", 8},
        {"#TD_LAST", 12},
        {"#TD+3000ms", 15},  // from the last touchdown
        {"#TAXI", 18},
        {"#td_first", std::nullopt},
        {"#TD_FIRST ", std::nullopt},
        {"#INSTANT", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        EXPECT_EQ(tape.StringToTimestamp(c.marker), c.index);
    }

    tape.report.analysis.app.reset();
    tape.report.analysis.rollout.reset();
    EXPECT_THROW(tape.StringToTimestamp("#CH"), std::bad_optional_access);
    EXPECT_THROW(tape.StringToTimestamp("#TAXI"), std::bad_optional_access);
    tape.report.analysis.touchdowns.clear();
    EXPECT_THROW(tape.StringToTimestamp("#TD_LAST"), std::out_of_range);
}

TEST_F(TapeTest, TimestampsAndMovesStayOnTheSamples) {
    Tape tape;
    tape.samples = samples->every(0.5, 10);
    Timestamp timestamp;
    tape.setTimestamp(timestamp, 3);
    EXPECT_EQ(timestamp.index, 3u);
    EXPECT_EQ(timestamp.time, tape.samples[3].getTimestamp());
    EXPECT_THROW(tape.setTimestamp(timestamp, 10), std::out_of_range);
    EXPECT_EQ(timestamp.index, 3u);

    EXPECT_EQ(tape.moveTape(1000, 3), 5u);
    EXPECT_EQ(tape.moveTape(-1000, 3), 2u);
    EXPECT_EQ(tape.moveTape(3000, 7), 8u);
    LogWatch log;
    EXPECT_EQ(tape.moveTape(1000, 10), 10u);
    EXPECT_EQ(log.count("[ERROR] Exception in moveTape: "), 1);

    Tape empty;
    EXPECT_EQ(empty.moveTape(-3000, 0), 0u);
    EXPECT_EQ(log.count("[ERROR] Exception in moveTape: "), 2);
}

// The disable's wait is bounded: analyses still running are named in the log
// and left to the unload, which waits for all of them.
TEST_F(TapeTest, ADisableWaitsForRunningAnalysesOnlyUpToItsBound) {
    Recorder* recorder = Recorder::Instance();
    {
        std::lock_guard<std::mutex> guard(recorder->reportsLock);
        recorder->runningAnalyses = 2;  // as two analyses that do not end
    }
    LogWatch log;
    EXPECT_FALSE(recorder->waitForAnalyses(std::chrono::milliseconds(20)));
    EXPECT_EQ(log.count("[WARN] 2 landing analyses still running"), 1) << log.dump();
    {
        std::lock_guard<std::mutex> guard(recorder->reportsLock);
        recorder->runningAnalyses = 0;
    }
    EXPECT_TRUE(recorder->waitForAnalyses(std::chrono::milliseconds(20)));
    EXPECT_EQ(log.count("still running"), 1);

    // A real analysis is waited for and joined.
    auto tape = std::make_shared<Tape>();
    tape->finish();
    EXPECT_TRUE(recorder->waitForAnalyses(std::chrono::seconds(30)));
    EXPECT_EQ(recorder->runningAnalyses, 0u);
}
