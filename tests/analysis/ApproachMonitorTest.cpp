// The approach monitor in the headless host with its real worker thread: the
// lines a pass finds for a profile, when the head-up window opens and closes
// during a descent, the worker's restart and stop, and the worker's reading
// of a copy of the live snapshot.
//
// One simulator serves the whole suite, so the simulated clock (UTC included)
// only grows. Every run of the monitor's loop is waited for, and so is the
// pass it triggers: the simulator stands still while a pass runs, as if the
// worker were instant.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "LogWatch.h"
#include "SameColour.h"
#include "support/MonitorRuns.h"
#include "analysis/ApproachMonitor.h"
#include "analysis/Recorder.h"
#include "core/AllDref.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/AircraftPluginDataref.h"
#include "support/ComponentState.h"
#include "ui/HUDWindow.h"

using nlohmann::ordered_json;

namespace {

const char* const kWarning = "monitortest/warning";  // 1: the Warning requirement fails
const char* const kCaution = "monitortest/caution";  // 1: the Caution requirement fails
const char* const kApplies = "monitortest/applies";  // 0: the secondary condition is not met
const char* const kVs = "sim/flightmodel/position/vh_ind_fpm";
const char* const kAgl = "kelvo/glideward/position/altitude_agl_ft";
const char* const kReplay = "sim/time/is_in_replay";

const ImVec4 kOrange(0.89f, 0.32f, 0.03f, 1.0f);
const ImVec4 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ImVec4 kGreen(0.2f, 0.9f, 0.2f, 1.0f);
const ImVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

ApproachMonitor* monitor() { return ApproachMonitor::Instance(); }
HUDWindow* window() { return HUDWindow::Instance(); }
simhost::Host& host() { return hostdata::host(); }

ordered_json requirement(const std::string& name, int type, const std::string& condition,
                         const std::string& secondary = "1") {
    return {{"name", name}, {"type", type}, {"primaryCondition", condition},
            {"secondaryCondition", secondary}};
}

ordered_json group(const std::string& name, std::vector<ordered_json> requirements) {
    return {{"name", name}, {"requirements", requirements}};
}

// Replaces the live profile's groups, as the settings window or a download
// does: under the profile lock.
void setGroups(const std::vector<ordered_json>& groups) {
    std::lock_guard<std::mutex> lock(profileMutex());
    AircraftConfig& profile = *AircraftConfig::Instance();
    profile.requirementGroups.clear();
    for (const ordered_json& g : groups) profile.requirementGroups.emplace_back(g, false);
}

// One Warning requirement "Speed" in the group "Approach speed".
void warningProfile() {
    setGroups({group("Approach speed", {requirement("Speed", 2, "$monitortest/warning == 0")})});
}

std::string describe(const std::vector<ApproachMonitorMessage>& lines) {
    std::string text;
    for (const auto& line : lines) text += "[" + std::to_string(line.type) + " " + line.text + "]";
    return text;
}

struct Line {
    ImVec4 colour;
    int type;
    std::string text;
};

::testing::AssertionResult linesAre(const std::vector<Line>& expected) {
    const auto lines = monitor()->getMonitorMessages();
    bool same = lines.size() == expected.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i)
        same = sameColour(lines[i].color, expected[i].colour) && lines[i].type == expected[i].type &&
               lines[i].text == expected[i].text;
    if (same) return ::testing::AssertionSuccess();
    std::vector<ApproachMonitorMessage> wanted;
    for (const Line& l : expected) wanted.push_back({l.colour, l.type, l.text});
    return ::testing::AssertionFailure() << "lines " << describe(lines) << ", expected " << describe(wanted);
}

int monitorCalls() { return gwtest::monitorLoopCalls(host()); }

// Waits (in real time) until the condition holds; false after 30 s.
template <typename Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class ApproachMonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        hostdata::resetAsPlugin();
        hostdata::defineBuiltinDatarefs();
        for (const char* name : {kWarning, kCaution, kApplies}) hostdata::defineFloat(name, 0);
        gwtest::resetComponents();
        {
            std::lock_guard<std::mutex> lock(profileMutex());
            *AircraftConfig::Instance() = AircraftConfig("A320", "Monitor tests", false);
        }
        Recorder::Instance()->liveSnapshot.init({});
        // The recorder's loop refreshes the live snapshot; here every frame does.
        host().addFrameHook([] { Recorder::Instance()->liveSnapshot.update(); });
        window()->hide();
        monitor()->start();
        host().runFor(9.99);
    }
    static void TearDownTestSuite() {
        monitor()->stop();
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        gwtest::resetComponents();
        hostdata::reset();
    }

    void SetUp() override {
        GeneralConfig::Instance()->approachMonitorEnabled = true;
        AircraftConfig::Instance()->enabled = true;
        host().set(kReplay, 0);
        host().set(kApplies, 1);
        host().set(kWarning, 0);
        host().set(kCaution, 0);
        warningProfile();
        // Level above 1600 ft: the monitor forgets the previous approach.
        window()->hide();
        fly(0, 2000, 1);
        window()->hide();
        ASSERT_FALSE(window()->closedByUser);
    }
    void TearDown() override { window()->hide(); }

    // Runs the monitor's loop once more and waits for the pass it triggered.
    static void nextRun() {
        const int calls = monitorCalls();
        const std::uint64_t passes = monitor()->completedPasses();
        // The frame hook hands the host's values to the live snapshot before the loop runs.
        const bool asks = gwtest::monitorRunAsksForAPass(host().get(kVs), host().get(kAgl), host().get(kReplay) == 1);
        while (monitorCalls() == calls) host().runFrames(1);
        if (asks) {
            ASSERT_TRUE(gwtest::waitForMonitorPass(passes));
        }
    }
    // Starts the monitor again: its loop's first run comes 10 s later and,
    // during a descent, triggers a pass, both waited for like any other run.
    static void restart() {
        monitor()->start();
        nextRun();
    }
    // Holds the vertical speed and height for the given runs of the loop.
    static void fly(double vsFpm, double aglFt, int runs) {
        host().set(kVs, vsFpm);
        host().set(kAgl, aglFt);
        for (int i = 0; i < runs; ++i) nextRun();
    }
};

}  // namespace

// (vertical speed, height, lines, setting, opened by hand, closed by the
// pilot, replay) -> the window after 10 s of it.
TEST_F(ApproachMonitorTest, ShowAndHideTable) {
    struct Row {
        const char* what;
        double vs;
        double agl;
        bool failing;
        bool setting;
        bool byHand;
        bool closedByUser;
        bool replay;
        bool shown;
    };
    const Row rows[] = {
        {"descent with a failing requirement", -700, 1200, true, true, false, false, false, true},
        {"shallow descent", -200, 1200, true, true, false, false, false, false},
        {"above 1500 ft", -700, 1550, true, true, false, false, false, false},
        {"below 100 ft", -700, 90, true, true, false, false, false, false},
        {"stable approach", -700, 1200, false, true, false, false, false, false},
        {"setting off", -700, 1200, true, false, false, false, false, false},
        {"setting off, opened by hand", -700, 1200, true, false, true, false, false, true},
        {"level, opened by hand", -50, 1200, true, true, true, false, false, true},
        {"stable, opened by hand", -700, 1200, false, true, true, false, false, true},
        {"closed by the pilot", -700, 1200, true, true, false, true, false, false},
        {"replay, opened by hand", -700, 1200, true, true, true, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        host().set(kWarning, r.failing ? 1 : 0);
        GeneralConfig::Instance()->approachMonitorEnabled = r.setting;
        if (r.byHand) window()->show(true);
        window()->closedByUser = r.closedByUser;
        host().set(kReplay, r.replay ? 1 : 0);
        fly(r.vs, r.agl, 20);
        EXPECT_EQ(window()->GetVisible(), r.shown);
    }
}

TEST_F(ApproachMonitorTest, AFailingWarningOpensTheWindowAndStabilityClosesItThreeSecondsLater) {
    host().set(kWarning, 1);
    fly(-700, 1200, 2);  // the second run finds the first pass's line
    EXPECT_TRUE(window()->GetVisible());
    EXPECT_FALSE(window()->openedByHand);
    EXPECT_TRUE(monitor()->showHud);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Speed"}}));
    EXPECT_TRUE(sameColour(window()->getFlashColour(), kOrange));

    // Passing again: the group shows as recovered while its failure is less
    // than 5 s old (whole seconds), then the approach is stable.
    host().set(kWarning, 0);
    fly(-700, 800, 1);
    EXPECT_TRUE(linesAre({{kGreen, -1, "Approach speed"}}));
    EXPECT_TRUE(sameColour(window()->getFlashColour(), kGreen));
    int runs = 1;
    while (!linesAre({{kGreen, -1, "----- STABLE -----"}}) && runs < 20) {
        fly(-700, 800, 1);
        ++runs;
    }
    EXPECT_TRUE(linesAre({{kGreen, -1, "----- STABLE -----"}}));
    EXPECT_GE(runs, 8);
    EXPECT_LE(runs, 10);
    // Closed at the first run more than 3 s after the first stable pass.
    fly(-700, 800, 6);
    EXPECT_TRUE(window()->GetVisible());
    fly(-700, 800, 1);
    EXPECT_FALSE(window()->GetVisible());
    EXPECT_FALSE(monitor()->showHud);
    // It stays closed while stable, and opens again when something fails.
    fly(-700, 700, 4);
    EXPECT_FALSE(window()->GetVisible());
    host().set(kWarning, 1);
    fly(-700, 600, 2);
    EXPECT_TRUE(window()->GetVisible());
}

TEST_F(ApproachMonitorTest, OpenWindowStaysWhileDescendingBetween50And1600Ft) {
    host().set(kWarning, 1);
    fly(-700, 1200, 2);
    ASSERT_TRUE(window()->GetVisible());
    fly(-150, 1550, 4);
    EXPECT_TRUE(window()->GetVisible());
    fly(-150, 60, 4);
    EXPECT_TRUE(window()->GetVisible());
    fly(-150, 40, 1);
    EXPECT_FALSE(window()->GetVisible());
    // Not reopened below 100 ft.
    fly(-700, 80, 4);
    EXPECT_FALSE(window()->GetVisible());

    fly(-700, 1200, 2);
    ASSERT_TRUE(window()->GetVisible());
    fly(-90, 1000, 1);  // levelling off
    EXPECT_FALSE(window()->GetVisible());
}

TEST_F(ApproachMonitorTest, ClosedByThePilotUntilAboveFeet1600) {
    host().set(kWarning, 1);
    window()->closedByUser = true;
    fly(-700, 1200, 6);
    EXPECT_FALSE(window()->GetVisible());
    // Above 1600 ft nothing is triggered and the pilot's choice is forgotten.
    const std::uint64_t passes = monitor()->completedPasses();
    fly(-700, 1700, 4);
    EXPECT_EQ(monitor()->completedPasses(), passes);
    EXPECT_FALSE(window()->closedByUser);
    fly(-700, 1200, 2);
    EXPECT_TRUE(window()->GetVisible());
}

TEST_F(ApproachMonitorTest, ReplayOrDisabledProfileHidesTheWindowAndSlowsTheLoop) {
    const struct {
        const char* what;
        bool replay;
        bool profileEnabled;
    } rows[] = {{"replay", true, true}, {"disabled profile", false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        window()->show(true);
        host().set(kReplay, r.replay ? 1 : 0);
        AircraftConfig::Instance()->enabled = r.profileEnabled;
        fly(-700, 1200, 1);
        EXPECT_FALSE(window()->GetVisible());
        // The next run comes 1.0 s later (above 1600 ft, so that it triggers no pass).
        host().set(kAgl, 2000);
        const int calls = monitorCalls();
        host().runFor(0.98);
        EXPECT_EQ(monitorCalls(), calls);
        host().runFor(0.04);
        EXPECT_EQ(monitorCalls(), calls + 1);
        host().set(kReplay, 0);
        AircraftConfig::Instance()->enabled = true;
    }
}

// Glideward switched off for the aircraft in the middle of an approach that
// the window shows: the window closes and stays closed while the descent
// goes on, with the rules still failing.
TEST_F(ApproachMonitorTest, ADisabledProfileKeepsTheWindowClosedThroughTheDescent) {
    host().set(kWarning, 1);
    fly(-700, 1200, 3);
    ASSERT_TRUE(window()->GetVisible());
    AircraftConfig::Instance()->enabled = false;
    for (int run = 0; run < 6; ++run) {
        fly(-700, 1200 - 50 * run, 1);
        EXPECT_FALSE(window()->GetVisible()) << "run " << run;
    }
    AircraftConfig::Instance()->enabled = true;
}

TEST_F(ApproachMonitorTest, SwitchedOffWithTheWindowHiddenNothingIsEvaluated) {
    GeneralConfig::Instance()->approachMonitorEnabled = false;
    host().set(kWarning, 1);
    const std::uint64_t passes = monitor()->completedPasses();
    const int calls = monitorCalls();
    fly(-700, 1200, 0);
    host().runFor(5.0);
    EXPECT_NEAR(monitorCalls() - calls, 5, 1);  // every 1.0 s
    EXPECT_FALSE(window()->GetVisible());
    // Switched on, the next run asks for one pass and waits for it. The worker
    // takes the asks in turn, so a pass asked for while switched off has been
    // counted by then, unless the worker slept through every such ask and
    // this one (then the asks merge into one pass).
    GeneralConfig::Instance()->approachMonitorEnabled = true;
    nextRun();
    EXPECT_EQ(monitor()->completedPasses(), passes + 1);
}

// Lines of one pass for a profile: (groups, values) -> lines and frame colour.
TEST_F(ApproachMonitorTest, LinesOfAPass) {
    struct Row {
        const char* what;
        std::vector<ordered_json> groups;
        bool warningFails;
        bool cautionFails;
        bool applies;
        std::vector<Line> lines;
        ImVec4 frame;
    };
    const ordered_json speed = requirement("Speed", 2, "$monitortest/warning == 0");
    const ordered_json sinkRate = requirement("Sink rate", 1, "$monitortest/caution == 0");
    const Row rows[] = {
        {"nothing fails", {group("Approach", {speed, sinkRate})}, false, false, true,
         {{kGreen, -1, "----- STABLE -----"}}, kGreen},
        {"a Warning fails", {group("Approach", {speed, sinkRate})}, true, false, true,
         {{kOrange, 2, "Speed"}}, kOrange},
        {"the first failing requirement of a group ends it", {group("Approach", {speed, sinkRate})},
         true, true, true, {{kOrange, 2, "Speed"}}, kOrange},
        {"two groups failing: the frame takes the more severe type",
         {group("Sink", {sinkRate}), group("Speed", {speed})}, true, true, true,
         {{kYellow, 1, "Sink rate"}, {kOrange, 2, "Speed"}}, kOrange},
        {"Info requirements give no line",
         {group("Info", {requirement("Gear down", 0, "$monitortest/warning == 0")})}, true, true, true,
         {{kGreen, -1, "----- STABLE -----"}}, kGreen},
        {"a type out of range is red",
         {group("Odd", {requirement("Flaps", 5, "$monitortest/warning == 0")})}, true, false, true,
         {{kRed, 5, "Flaps"}}, kRed},
        {"a requirement that does not apply ends its group",
         {group("Approach", {requirement("Speed", 2, "$monitortest/warning == 0",
                                         "$monitortest/applies == 1"),
                             sinkRate})},
         true, true, false, {{kGreen, -1, "----- STABLE -----"}}, kGreen},
        {"groups using the analysis are not live", 
         {group("Analysis", {requirement("Check height", 2, "$analysis.app.checkHeight.height > 500")}),
          group("Speed", {speed})},
         true, false, true, {{kOrange, 2, "Speed"}}, kOrange},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Failures from earlier rows, and the new conditions' creation, are
        // over 5 s old: no group reads as recovered.
        setGroups(r.groups);
        fly(0, 2000, 12);
        host().set(kWarning, r.warningFails ? 1 : 0);
        host().set(kCaution, r.cautionFails ? 1 : 0);
        host().set(kApplies, r.applies ? 1 : 0);
        LogWatch log;
        fly(-700, 1200, 1);
        EXPECT_TRUE(linesAre(r.lines));
        EXPECT_TRUE(sameColour(window()->getFlashColour(), r.frame));
        if (r.frame.y == 0.0f) {
            EXPECT_EQ(log.count("[ERROR] Requirement type 5 does not exist. (color)"), 2) << log.dump();
        }
    }
}

TEST_F(ApproachMonitorTest, AGroupThatFailedWithinFiveSecondsShowsAsRecovered) {
    setGroups({group("Approach speed", {requirement("Speed", 2, "$monitortest/warning == 0")}),
               group("", {requirement("Sink rate", 1, "$monitortest/caution == 0")})});
    fly(0, 2000, 12);  // the conditions' creation is over 5 s old
    host().set(kWarning, 1);
    host().set(kCaution, 1);
    fly(-700, 1200, 1);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Speed"}, {kYellow, 1, "Sink rate"}}));
    host().set(kWarning, 0);
    host().set(kCaution, 0);
    fly(-700, 1200, 4);  // 2 s later
    // An unnamed group shows its requirement's name.
    EXPECT_TRUE(linesAre({{kGreen, -1, "Approach speed"}, {kGreen, -1, "Sink rate"}}));
    fly(-700, 1200, 8);
    EXPECT_TRUE(linesAre({{kGreen, -1, "----- STABLE -----"}}));
}

TEST_F(ApproachMonitorTest, DebugRestartStopsTheWorkerAndTheNextRunStartsANewOne) {
    LogWatch log;
    monitor()->stopRequest = true;
    fly(0, 2000, 1);
    EXPECT_FALSE(monitor()->stopRequest);
    EXPECT_EQ(log.count("[DEBUG] Stopping thread: fillMonitorMessages"), 1);
    EXPECT_EQ(log.count("[DEBUG] Starting thread: fillMonitorMessages"), 0);
    fly(0, 2000, 1);
    EXPECT_TRUE(log.inOrder({"[DEBUG] Stopping thread: fillMonitorMessages",
                             "[DEBUG] Starting thread: fillMonitorMessages"}));
    // The new worker evaluates.
    host().set(kWarning, 1);
    fly(-700, 1200, 2);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Speed"}}));
}

// The worker reads a copy of the live snapshot taken by the loop. A name the
// copy lacks is an evaluation error for that pass; the live snapshot adds it
// at its next refresh, on the simulator thread.
TEST_F(ApproachMonitorTest, ANameTheLiveSnapshotLacksIsAddedOnTheSimulatorThread) {
    const char* const name = "monitortest/late";
    hostdata::defineFloat(name, 0);
    // The requirement is read, as from a file, before its dataref reaches the snapshot.
    Recorder::Instance()->liveSnapshot.init({});
    setGroups({group("Late", {requirement("Late value", 2, "$monitortest/late == 0")})});
    Recorder::Instance()->liveSnapshot.init({});
    ASSERT_EQ(Recorder::Instance()->liveSnapshot.pendingNames(), std::vector<std::string>{});
    LogWatch log;
    fly(-700, 1200, 1);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Late value"}}));
    EXPECT_TRUE(log.contains("[ERROR] Error in requirement: Dataref not found")) << log.dump();
    EXPECT_TRUE(log.contains("[DEBUG] Dataref monitortest/late is added to the live snapshot at its next refresh"));
    fly(-700, 1200, 1);
    const auto held = Recorder::Instance()->liveSnapshot.heldNames();
    EXPECT_NE(std::find(held.begin(), held.end(), name), held.end());
    EXPECT_TRUE(linesAre({{kGreen, -1, "Late"}}));
    EXPECT_TRUE(host().offMainThreadCalls().empty());
}

// A condition the monitor evaluates live names a dataref the aircraft's
// plug-in withdrew before the profile was read again: every pass of a
// minute's descent asks the live snapshot for it, which looks it up once,
// with the holder's line, while the condition fails with its error. Published
// again, the main loop's check takes it and the rule holds (an error is no
// false moment: the group's last failure is long ago, so it shows as stable).
TEST_F(ApproachMonitorTest, ANameNoLongerPublishedIsLookedUpOnceWhileEveryPassAsksForIt) {
    const char* const name = "monitortest/withdrawn";
    gwtest::AircraftPluginDataref published(name, host().plugins().front());
    published.publish(1);
    setGroups({group("Withdrawn", {requirement("Withdrawn value", 2, "$monitortest/withdrawn == 1")})});
    published.withdraw();
    Recorder::Instance()->liveSnapshot.init({});
    LogWatch log;
    fly(-700, 1200, 120);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Withdrawn value"}}));
    EXPECT_TRUE(log.contains("[ERROR] Error in requirement: Dataref not found"));
    EXPECT_EQ(log.count("[ERROR] Dataref not found (ManagedDataref):monitortest/withdrawn"), 1) << log.dump();

    published.publish(1);
    Recorder::Instance()->takePublishedDatarefs();
    fly(-700, 1200, 2);
    EXPECT_TRUE(linesAre({{kGreen, -1, "----- STABLE -----"}}));
    EXPECT_EQ(log.count("Dataref not found (ManagedDataref)"), 1);
    EXPECT_TRUE(host().offMainThreadCalls().empty());
}

// New rules adopted with their names (a download's take-over) while a pass
// waits for the profile lock with a copy of the live snapshot taken before:
// that copy lacks the new rules' names, so its pass is skipped instead of
// showing them as failing, and the next pass judges them.
TEST_F(ApproachMonitorTest, APassOnACopyOlderThanTheRulesInForceIsSkipped) {
    const char* const name = "monitortest/adopted";
    hostdata::defineFloat(name, 0);
    fly(-700, 1200, 1);
    const std::string before = describe(monitor()->getMonitorMessages());
    const std::uint64_t passes = monitor()->completedPasses();
    LogWatch log;
    {
        std::lock_guard<std::mutex> lock(profileMutex());
        const int calls = monitorCalls();
        while (monitorCalls() == calls) host().runFrames(1);  // a copy for a pass that waits for the lock
        AllDref names;
        names.init({name});
        AircraftConfig& profile = *AircraftConfig::Instance();
        profile.requirementGroups.clear();
        profile.requirementGroups.emplace_back(
            group("Adopted", {requirement("Adopted value", 2, "$monitortest/adopted == 0")}), false);
        Recorder::Instance()->liveSnapshot.takeNamesOf(names);
    }
    ASSERT_TRUE(waitFor([&] {
        return monitor()->completedPasses() > passes || log.contains("[DEBUG] Monitor pass skipped");
    }));
    EXPECT_EQ(describe(monitor()->getMonitorMessages()), before) << "no line from the old copy";
    EXPECT_FALSE(log.contains("Dataref not found")) << log.dump();
    fly(-700, 1200, 1);
    EXPECT_TRUE(linesAre({{kGreen, -1, "Adopted"}})) << "judged, and new within 5 s";
    host().set(name, 1);
    fly(-700, 1200, 2);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Adopted value"}}));
}

// A stop joins the worker, also in the middle of a long pass or while the
// pass waits for the profile lock, and leaves the lines of a whole pass.
TEST_F(ApproachMonitorTest, StopWhileAPassRuns) {
    std::vector<ordered_json> groups;
    for (int g = 0; g < 200; ++g)
        groups.push_back(group("Group " + std::to_string(g),
                               {requirement("A", 2, "$monitortest/warning == 0"),
                                requirement("B", 1, "$monitortest/caution == 0"),
                                requirement("C", 2, "$monitortest/applies == 1")}));
    setGroups(groups);
    host().set(kWarning, 1);
    fly(-700, 1200, 1);
    ASSERT_EQ(monitor()->getMonitorMessages().size(), 200u);

    // Stops at different moments of a pass (a pass takes some milliseconds).
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const int calls = monitorCalls();
        while (monitorCalls() == calls) host().runFrames(1);  // triggers a pass
        std::this_thread::sleep_for(std::chrono::microseconds(500 * attempt));
        monitor()->stop();
        // The pass finished or was abandoned: never half a list.
        EXPECT_EQ(monitor()->getMonitorMessages().size(), 200u);
        restart();
    }

    // A pass waiting for the profile lock that the simulator thread holds.
    {
        const int calls = monitorCalls();
        std::unique_lock<std::mutex> lock(profileMutex());
        while (monitorCalls() == calls) host().runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        monitor()->stop();
    }
    restart();
    warningProfile();
    fly(-700, 1200, 1);
    EXPECT_EQ(monitor()->getMonitorMessages().size(), 1u);
}

// The live profile replaced and edited on the simulator thread while the
// worker runs passes over it (ThreadSanitizer watches).
TEST_F(ApproachMonitorTest, ProfileChangesWhilePassesRun) {
    host().set(kWarning, 1);
    host().set(kVs, -700);
    host().set(kAgl, 1200);
    for (int i = 0; i < 40; ++i) {
        host().runFor(0.5);  // triggers a pass that may still run below
        if (i % 2 == 0) {
            warningProfile();
        } else {
            std::lock_guard<std::mutex> lock(profileMutex());
            AircraftConfig copy = *AircraftConfig::Instance();
            *AircraftConfig::Instance() = AircraftConfig("A320", "Monitor tests", false);
            *AircraftConfig::Instance() = copy;
        }
    }
    fly(-700, 1200, 1);
    EXPECT_TRUE(linesAre({{kOrange, 2, "Speed"}}));
}
