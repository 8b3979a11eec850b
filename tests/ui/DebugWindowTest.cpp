// The debug window hosted by the headless simulator: the log page's level
// filter, colours, Clear and Copy; the status page's network results, airport
// search and requirement dropdowns; the datarefs page; outside texts drawn
// verbatim and the user ID masked.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RequestQueueAccess.h"
#include "InterfaceCapture.h"
#include "LogWatch.h"
#include "WindowTestSupport.h"
#include "core/HostDatarefs.h"
#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/RequirementGroup.h"
#include "ui/DebugWindow.h"

namespace {

// The user ID the config holds; the tests check that it is never drawn or copied whole.
const char* const kUserId = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
// The log of the copy test as the clipboard receives it.
const char* const kCopied = "Glideward (1.3.3):\n12:00:00 Glideward [INFO] 50% done\n12:00:00 Glideward [DEBUG] 1b4e28ba\xE2\x80\xA6\n";

// Swaps the shared log under its mutex, so a frame drawing it never sees half a change.
void replaceLog(std::vector<std::string> lines) {
    std::lock_guard<std::mutex> lock(logMutex());
    log_vector = std::move(lines);
}

// Returns a copy taken under the lock, so checks do not race with log writers.
std::vector<std::string> logNow() {
    std::lock_guard<std::mutex> lock(logMutex());
    return log_vector;
}

// The green ranges do not overlap (100–150 for orange, under 60 for red), so no pixel counts for
// both colours.
bool orange(const simhost::Pixel& p) { return p.r > 200 && p.g > 100 && p.g < 150 && p.b < 60; }
bool red(const simhost::Pixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }

class DebugWindowTest : public CapturedWindowTest<DebugWindow> {
protected:
    void SetUp() override {
        CapturedWindowTest::SetUp();
        window = std::make_unique<Captured<DebugWindow>>(WndMode::Free);
        // Tall enough for the whole status page.
        XPLMSetWindowGeometry(window->GetWindowId(), 100, 1060, 900, 40);
        window->SetVisible(true);
        // Dear ImGui lays a new window's tabs out over its first frames.
        host.runFrames(3);
    }
    // Exactly one host frame.
    void frame() { host.runFrames(1); }
    // A tab click takes effect in the frame that follows it.
    void showStatus() {
        window->clickTab(host, "MyTabBar", "Status");
        frame();
    }
    // Presses a widget (a tree node toggles) and runs the frame that takes
    // the press: one press per frame.
    void press(std::initializer_list<const char*> path) {
        window->press(path);
        frame();
    }
};

// For each radio button the lines of that level must be drawn and the others not. The "%s %n" text
// must appear verbatim, so it is never used as a format. The user ID must show only in its
// shortened form.
TEST_F(DebugWindowTest, EachLevelShowsItsLinesAndErrorLinesAlwaysShowInTheirColours) {
    replaceLog({"Glideward (1.3.3):\n", "12:00:00 Glideward [DEBUG] debug-line\n",
                "12:00:00 Glideward [INFO] info-line\n", "12:00:00 Glideward [WARN] warn-line\n",
                "12:00:00 Glideward [ERROR] error-line 100% %s %n\n", "12:00:00 Glideward [FATAL] fatal-line\n",
                "12:00:00 Glideward [INFO] reply [ERROR] mixed-line\n",
                std::string("12:00:00 Glideward [ERROR] server echo ") + kUserId + "\n"});
    // Set after the log is filled: the log line holds the full ID, so the window hides it as it
    // draws.
    GeneralConfig::Instance()->setUserID(kUserId);
    struct Case {
        const char* radio;
        int level;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const std::vector<Case> cases = {
        {"DEBUG", 0,
         {"Glideward (1.3.3):", "debug-line", "info-line", "warn-line", "error-line", "fatal-line", "mixed-line"},
         {}},
        {"INFO", 1, {"info-line", "error-line", "fatal-line", "mixed-line"}, {"Glideward (1.3.3):", "debug-line", "warn-line"}},
        {"ERROR", 2, {"error-line 100% %s %n", "fatal-line", "mixed-line"}, {"debug-line", "info-line", "warn-line"}},
    };
    for (const Case& c : cases) {
        press({"MyTabBar", "Log", c.radio});
        // A second frame lets the new level rebuild its rows and draw them.
        frame();
        EXPECT_EQ(window->displayLevel, c.level);
        for (const std::string& text : c.shown) EXPECT_TRUE(window->drew(text)) << c.radio << ": " << text;
        for (const std::string& text : c.hidden) EXPECT_FALSE(window->drew(text)) << c.radio << ": " << text;
        EXPECT_TRUE(window->drew("server echo 1b4e28ba\xE2\x80\xA6")) << "the user ID as the log writes it";
        EXPECT_FALSE(window->drew(kUserId));
    }
    // Draws to pixels so the colours can be counted; 20 pixels only asks that some coloured text
    // is there.
    host.drawWindows();
    EXPECT_GT(countPixels(host, window->GetWindowId(), orange), 20) << "ERROR lines are orange";
    EXPECT_GT(countPixels(host, window->GetWindowId(), red), 20) << "FATAL lines are red";
    host.writeWindowPng(window->GetWindowId(), renderPath("debug-log"));
}

// Copy joins every line, the header and DEBUG lines included, with the user ID shortened. Clear
// removes every line, the header too.
TEST_F(DebugWindowTest, CopyTakesEveryLineAsWrittenAndClearEmptiesTheLogHeaderIncluded) {
    GeneralConfig::Instance()->setUserID(kUserId);
    replaceLog({"Glideward (1.3.3):\n", "12:00:00 Glideward [INFO] 50% done\n",
                std::string("12:00:00 Glideward [DEBUG] ") + kUserId + "\n"});
    press({"MyTabBar", "Log", "Copy"});
    // The clipboard holds the shortened ID, not the full one the log line carries.
    EXPECT_EQ(window->clipboard(), kCopied);

    press({"MyTabBar", "Log", "Clear"});
    EXPECT_EQ(logNow(), std::vector<std::string>{});

    // On an empty log both change nothing.
    press({"MyTabBar", "Log", "Copy"});
    // Still the earlier text: copying an empty log left the clipboard alone.
    EXPECT_EQ(window->clipboard(), kCopied);
    press({"MyTabBar", "Log", "Clear"});
    EXPECT_EQ(logNow(), std::vector<std::string>{});
}

// (The capture of drawn texts turns Dear ImGui's clipping off: every row is
// captured, in view or not; the scrolling tells where the view is.)
TEST_F(DebugWindowTest, ALongLogKeepsItsWholeHeightFollowsItsEndAndTakesNewLines) {
    std::vector<std::string> lines{"Glideward (1.3.3):\n"};
    for (int n = 1; n <= 10000; ++n) lines.push_back("12:00:00 Glideward [INFO] row " + std::to_string(n) + " of the log\n");
    replaceLog(lines);
    frame();
    frame();  // the child region takes the size of the content of the frame before
    EXPECT_TRUE(window->drew("[INFO] row 1 of the log\n")) << "every row, verbatim, one per line";
    EXPECT_TRUE(window->drew("[INFO] row 10000 of the log\n"));
    ImGuiWindow* log = window->childWindow({"MyTabBar", "Log", "Scrolling"});
    ASSERT_NE(log, nullptr);
    // 10000 rows at one line height each means the header adds no row at the window's starting
    // level.
    const float rowHeight = log->ContentSize.y / 10000;
    EXPECT_NEAR(rowHeight, ImGui::GetTextLineHeightWithSpacing(), 0.01f) << "one text line per row";
    EXPECT_EQ(log->Scroll.y, 0) << "the view starts at the first row";

    // The label's trailing spaces are part of the checkbox label and must match exactly.
    press({"MyTabBar", "Log", "auto scroll       "});
    frame();
    EXPECT_GT(log->ScrollMax.y, 0);
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y) << "the view follows the end";
    // One log line with a break inside makes two rows, so the content grows to 10002 rows.
    Log(INFO, "%s", "appended while following\nits second line");
    frame();
    // As before, the child region takes its new size one frame after the content.
    frame();
    EXPECT_TRUE(window->drew("[INFO] appended while following\nits second line\n")) << "two rows";
    EXPECT_NEAR(log->ContentSize.y, rowHeight * 10002, 1);
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y);

    press({"MyTabBar", "Log", "Clear"});
    frame();
    EXPECT_FALSE(window->drew("[INFO] row "));
    Log(ERROR, "%s", "after the clear");
    frame();
    frame();
    EXPECT_TRUE(window->drew("[ERROR] after the clear")) << window->drawn;
    // Only the new ERROR line's row is left.
    EXPECT_LT(log->ContentSize.y, rowHeight * 3);
    press({"MyTabBar", "Log", "auto scroll       "});  // off again: it is kept for the process
}

// Three result slots: text that looks like a format, no result, and a body that holds the user ID.
TEST_F(DebugWindowTest, NetworkResultsAreShownVerbatimWithTheUserIdAsTheLogWritesIt) {
    GeneralConfig::Instance()->setUserID(kUserId);
    RequestQueueAccess::setResult(0, std::string("100% uploaded %s %d %n"));
    RequestQueueAccess::setResult(1, std::nullopt);
    RequestQueueAccess::setResult(2, std::string("{\"user\": \"") + kUserId + "\"}");
    showStatus();
    press({"MyTabBar", "Status", "HTTPS REC BUFFER"});
    // One node per press, since a frame takes one press.
    for (const char* id : {"ID: 0", "ID: 1", "ID: 2"}) press({"MyTabBar", "Status", "HTTPS REC BUFFER", id});
    EXPECT_TRUE(window->drew("100% uploaded %s %d %n")) << window->drawn;
    EXPECT_TRUE(window->drew("- NONE -"));
    EXPECT_TRUE(window->drew("{\"user\": \"1b4e28ba\xE2\x80\xA6\"}")) << window->drawn;
    EXPECT_FALSE(window->drew(kUserId));
    host.drawWindows();
    host.writeWindowPng(window->GetWindowId(), renderPath("debug-status"));
}

// Both requirements are named "Same"; the "###1" and "###2" suffixes keep their tree nodes apart.
// The first has a condition that does not parse, the second one that is false.
TEST_F(DebugWindowTest, RequirementsAreEvaluatedOnCopiesAndNodesOfTheSameNameOpenApart) {
    Requirement broken;
    broken.setName("Same");
    broken.primaryCondition.setCondition("1 +");
    Requirement unmet;
    unmet.setName("Same");
    unmet.primaryCondition.setCondition("0");
    RequirementGroup group(broken);
    group.requirements.push_back(unmet);
    ASSERT_TRUE(group.setGroupName("Speeds"));
    // A group read from a file may hold no requirement.
    RequirementGroup empty(broken);
    // A group left with no requirements, to be opened below.
    empty.requirements.clear();
    AircraftConfig::Instance()->requirementGroups = {group, empty};
    // Taken before any frame, to check later that the window's evaluations leave the profile's
    // condition alone.
    const gw::UtcTime lastFalse = AircraftConfig::Instance()->requirementGroups[0].requirements[1].primaryCondition.lastFalse;
    host.runFor(3.0);

    showStatus();
    // The empty group counts too.
    EXPECT_TRUE(window->drew("RequirementGroups: size: 2"));
    // The empty group's node opens without a requirement to show.
    press({"MyTabBar", "Status", "###2"});
    press({"MyTabBar", "Status", "Group: Speeds###1"});
    // Only the second node is open: its condition shows 0, and the first one's error is not drawn.
    press({"MyTabBar", "Status", "Group: Speeds###1", "Same###2"});
    EXPECT_TRUE(window->drew("Primary Condition:0")) << window->drawn;
    EXPECT_TRUE(window->drew("Secondary Condition:1"));
    EXPECT_FALSE(window->drew("Primary Condition:[ERROR] ")) << "the first node stays closed";
    press({"MyTabBar", "Status", "Group: Speeds###1", "Same###1"});
    EXPECT_TRUE(window->drew("Primary Condition:[ERROR] "));
    EXPECT_TRUE(window->drew("Primary Condition:0"));
    EXPECT_EQ(AircraftConfig::Instance()->requirementGroups[0].requirements[1].primaryCondition.lastFalse, lastFalse)
        << "the profile's own condition keeps its state";
}

// Open nodes evaluate their conditions every frame; a condition's error is
// logged once, also when its text carries a live value that changes. (The
// missing dataref's own line came once, when its condition was set.)
TEST_F(DebugWindowTest, AnOpenRequirementLogsTheErrorOfEachConditionOnce) {
    // Built-in datarefs give the running-time dataref. The frame hook refreshes the live snapshot,
    // so the third condition's text changes every frame.
    hostdata::defineBuiltinDatarefs();
    AllDref& live = Recorder::Instance()->liveSnapshot;
    live.init({});
    host.addFrameHook([&] { live.update(); });
    struct Case {
        const char* condition;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"1 +", {"[ERROR] Could not parse requirement(syntax) :1 +"}},
        {"$debugtest/missing > 1", {"[ERROR] Error in requirement: Dataref not found"}},
        // The line carries the running time, a new text every frame.
        {"$sim/time/total_running_time_sec > > 1", {" > > 1\n"}},
    };
    // One requirement per case, named by its condition, so each node's label is the condition and
    // "###" with its 1-based index.
    std::vector<Requirement> requirements;
    for (const Case& c : cases) {
        requirements.emplace_back();
        requirements.back().setName(c.condition);
        requirements.back().primaryCondition.setCondition(c.condition);
    }
    RequirementGroup group(requirements[0]);
    group.requirements.assign(requirements.begin(), requirements.end());
    ASSERT_TRUE(group.setGroupName("Broken"));
    AircraftConfig::Instance()->requirementGroups = {group};

    LogWatch log;
    showStatus();
    press({"MyTabBar", "Status", "Group: Broken###1"});
    for (int n = 1; n <= 3; ++n)
        press({"MyTabBar", "Status", "Group: Broken###1", (std::string(cases[n - 1].condition) + "###" + std::to_string(n)).c_str()});
    // About 60 evaluations per open condition; each error must still appear only once.
    host.runFrames(60);
    for (const Case& c : cases)
        for (const std::string& line : c.logged) EXPECT_EQ(log.count(line), 1) << c.condition << "\n" << log.dump();
    // The watch began after the conditions were set, so the missing dataref's own line is not
    // counted: there is one ERROR line per condition.
    EXPECT_EQ(log.count("[ERROR]"), 3) << log.dump();
    EXPECT_TRUE(window->drew("Primary Condition:[ERROR] Could not parse requirement(syntax) :1 +"));
    EXPECT_TRUE(window->drew("Primary Condition:[ERROR] Error in requirement: Dataref not found"));
}

TEST_F(DebugWindowTest, ADisabledProfileLeavesTheStatusLineAloneAndNoDatarefsTab) {
    struct Case {
        bool enabled;
        std::vector<std::string> tabs;
    };
    for (const Case& c : {Case{true, {"Log", "Status", "Datarefs"}}, Case{false, {"Log", "Status"}}}) {
        AircraftConfig::Instance()->enabled = c.enabled;
        showStatus();
        // One more frame, so the tab bar shows the changed flag.
        frame();
        EXPECT_EQ(window->tabLabels("MyTabBar"), c.tabs);
        EXPECT_EQ(window->drew("Glideward deactivated for this aircraft."), !c.enabled);
        EXPECT_EQ(window->drew("Phase = "), c.enabled);
    }
}

// Typing "ZZ%s" checks that the code is logged verbatim. No airport matches, which gives an empty
// code and null runways.
TEST_F(DebugWindowTest, AnAirportSearchLogsTheCodeAndShowsAnEmptyRecordWhenNoneMatches) {
    LogWatch log;
    showStatus();
    press({"MyTabBar", "Status", "Search airports"});
    window->clickItem(host, {"MyTabBar", "Status", "Search airports", "ICAO"});
    frame();  // the window takes the keyboard after the frame that asks for text
    ASSERT_TRUE(host.typeText("ZZ%s")) << window->drawn;
    press({"MyTabBar", "Status", "Search airports", "search"});
    // Logged once for one press of "search".
    EXPECT_EQ(log.count("[DEBUG] Search:ZZ%s;"), 1) << log.dump();
    EXPECT_TRUE(window->drew("\"icao\": \"\""));
    EXPECT_TRUE(window->drew("\"rwys\": null"));
}

TEST_F(DebugWindowTest, TheDatarefsPageListsTheLiveValuesWithSixDecimals) {
    hostdata::defineBuiltinDatarefs();
    AllDref& live = Recorder::Instance()->liveSnapshot;
    live.init({});
    // No frame hook here: the snapshot is updated by hand after the value is set, and 123.5 shows
    // as 123.500000.
    host.set("sim/flightmodel/position/indicated_airspeed", 123.5);
    live.update();
    window->clickTab(host, "MyTabBar", "Datarefs");
    frame();
    // The "Requirement" header sits inside the scrolling child, so its ID is looked up in that
    // child.
    window->press(window->idInChild({"MyTabBar", "Datarefs", "Scrolling"}, "Requirement"));
    frame();
    EXPECT_TRUE(window->drew("sim/flightmodel/position/indicated_airspeed = 123.500000"));
    EXPECT_TRUE(window->drew("sim/time/total_running_time_sec = "));
    EXPECT_FALSE(window->drew("deprecated")) << "the other two headers stay closed";
    host.drawWindows();
    host.writeWindowPng(window->GetWindowId(), renderPath("debug-datarefs"));
}

}  // namespace
