// The real plug-in in the headless host: its exports and identity, the entry
// points' log lines, the main loops, the two messages, repeated enabling and a
// clean stop.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The message the plug-in sends to itself; the message test below sends it from different senders.
constexpr int kUpdateMenuMessage = 0x0FFFFFF1;

TEST(PluginExports, OnlyTheFiveEntryPointsAreExported) {
    // nm -D --defined-only prints one line per dynamic symbol that the library defines, as
    // address, type and name.
    const std::string command = std::string("nm -D --defined-only '") + GW_PLUGIN_PATH + "'";
    // pclose is the deleter, so the pipe is closed on every exit, including a failing ASSERT.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> symbols;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe.get())) {
        std::istringstream fields(line.data());
        std::string address, type, name;
        // Lines with fewer than three fields are skipped.
        if (fields >> address >> type >> name) symbols.insert(name);
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"XPluginDisable", "XPluginEnable",
                                              "XPluginReceiveMessage", "XPluginStart",
                                              "XPluginStop"}));
}

using PluginLifecycle = PluginTest;

// After start only: the identity strings, just the two start lines, 12 command handlers and the
// menu, with no loops or windows yet.
TEST_F(PluginLifecycle, StartReportsTheIdentityAndBuildsOnlyTheMenuAndCommands) {
    simhost::Plugin plugin = load();
    ASSERT_TRUE(plugin.start());
    const simhost::PluginInfo info = plugin.info();
    EXPECT_EQ(info.name, "Glideward 1.3.3");
    EXPECT_EQ(info.signature, "kelvo.Glideward");
    EXPECT_EQ(info.description, "Approach+Landing data monitoring (FDM) for X-Plane");
    EXPECT_EQ(messages(), (std::vector<std::string>{"[DEBUG] XPluginStart_begin",
                                                    "[DEBUG] XPluginStart_end"}));
    const simhost::Registrations r = plugin.registrations();
    EXPECT_EQ(r.commandHandlers, 12);
    EXPECT_EQ(r.flightLoops, 0);
    EXPECT_EQ(r.windows, 0);
    EXPECT_TRUE(host.menu({"Plugins", "Glideward", "Active check height"}).has_value());
}

TEST_F(PluginLifecycle, TheEntryPointsLogTheirLinesInOrder) {
    simhost::Plugin plugin = loadEnabled();
    plugin.disable();
    plugin.stop();
    EXPECT_TRUE(inOrder({
        "[DEBUG] XPluginStart_begin",
        "[DEBUG] XPluginStart_end",
        "[DEBUG] XPluginEnable_begin",
        "[DEBUG] LoadFile(./Output/preferences/Glideward/general.cfg)",
        "[INFO] User ID = ",
        "[INFO] Plugin version = 1.3.3",
        "[DEBUG] Auto load old reports",
        "[DEBUG] XPluginEnable_end",
        "[DEBUG] XPluginDisable_begin",
        "[DEBUG] Deconstruct Glideward.class START",
        "[DEBUG] Deconstructed Glideward.class END",
        "[DEBUG] XPluginDisable_end",
        "[DEBUG] XPluginStop_begin",
        "[DEBUG] XPluginStop_end",
    }));
}

TEST_F(PluginLifecycle, WithoutLoadingOldReportsEnablingLogsNoLoadLine) {
    const fs::path settings = fs::path(simRoot) / "Output/preferences/Glideward/general.cfg";
    fs::create_directories(settings.parent_path());
    // A userID is given so that this is not a first start.
    std::ofstream(settings) << R"({"loadOldReports": false, "userID": "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f"})";
    loadEnabled();
    EXPECT_TRUE(inOrder({"[INFO] Plugin version = 1.3.3", "[DEBUG] XPluginEnable_end"}));
    EXPECT_EQ(count("Auto load old reports"), 0);
}

// Each of the two fixture reports yields one "Loading report:" line.
TEST_F(PluginLifecycle, EnablingListsTheStoredReportsWhenTheSettingIsOn) {
    const fs::path reports = fs::path(simRoot) / "Output/preferences/Glideward/reports";
    fs::create_directories(reports);
    for (const char* name : {"landing.report", "go-around.report"})
        fs::copy_file(std::string(GW_FIXTURES_DIR) + "/reports/" + name, reports / name);
    loadEnabled();
    EXPECT_TRUE(inOrder({"[DEBUG] Auto load old reports", "[DEBUG] Loading report:", "[DEBUG] Loading report:",
                         "[DEBUG] XPluginEnable_end"}));
    EXPECT_EQ(count("[ERROR]"), 0);

    // Switched off, nothing is read.
    host.reset();
    // A reset host and a fresh sim root start a second, independent run in the same test; simRoot
    // is reassigned so the fixture's helpers look in the new folder.
    simRoot = host.makeTemporarySimRoot();
    fs::create_directories(fs::path(simRoot) / "Output/preferences/Glideward/reports");
    fs::copy_file(std::string(GW_FIXTURES_DIR) + "/reports/landing.report",
                  fs::path(simRoot) / "Output/preferences/Glideward/reports/landing.report");
    std::ofstream(fs::path(simRoot) / "Output/preferences/Glideward/general.cfg")
        << R"({"loadOldReports": false, "userID": "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f"})";
    loadEnabled();
    EXPECT_EQ(count("Loading report:"), 0);
}

TEST_F(PluginLifecycle, TheLogShowsOnlyTheStartOfTheUserID) {
    loadEnabled();
    const std::string settings = readFile(fs::path(simRoot) / "Output/preferences/Glideward/general.cfg");
    const auto at = settings.find("\"userID\": \"");
    ASSERT_NE(at, std::string::npos) << settings;
    // 11 skips the characters of "userID": " and 36 is the length of the hyphenated ID, as in
    // 2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f.
    const std::string id = settings.substr(at + 11, 36);
    // The escape is the UTF-8 encoding of the ellipsis character, so the log must show exactly the
    // first 8 characters followed by it.
    EXPECT_EQ(count("[INFO] User ID = " + id.substr(0, 8) + "\xE2\x80\xA6"), 1);
    for (const auto& line : host.logLines()) EXPECT_EQ(line.find(id), std::string::npos) << line;
    // Not even 9 characters may appear, which for the format above is the first group plus its
    // hyphen.
    for (const auto& line : host.logLines())
        EXPECT_EQ(line.find(id.substr(0, 9)), std::string::npos) << line;
}

TEST_F(PluginLifecycle, TheEverySecondLoopFirstRunsAfterFourSecondsThenEverySecond) {
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    host.setText("sim/aircraft/view/acf_author", "Laminar Research");
    loadEnabled();
    // The loop's first call is at 4.0 s, so nothing is detected at 3.9 s and one change is
    // detected at 4.1 s.
    host.runFor(3.9);
    EXPECT_EQ(count("Aircraft change detected"), 0);
    host.runFor(0.2);
    EXPECT_TRUE(inOrder({"[INFO] Aircraft change detected:_by_->B738_by_Laminar Research;",
                         "[DEBUG] (Re)loading aircraft: B738 by Laminar Research",
                         "[DEBUG] Update menu message received"}));

    // A new author of the same type is a change too, seen at the next call
    // (the loop runs at 4.0, 5.0, 6.0, ... s).
    host.runFor(2.5);  // now about 6.6 s
    host.setText("sim/aircraft/view/acf_author", "Zibo");
    // At 6.9 s the call at 7.0 s has not happened yet, so the count is still 1; at 7.1 s it has
    // happened.
    host.runFor(0.3);
    EXPECT_EQ(count("Aircraft change detected"), 1);
    host.runFor(0.2);
    EXPECT_EQ(count("Aircraft change detected:B738_by_Laminar Research->B738_by_Zibo;"), 1);
    // By 10.1 s the calls at 8, 9 and 10 s have seen no further change, so the count is 2.
    host.runFor(3.0);
    EXPECT_EQ(count("Aircraft change detected"), 2);
}

TEST_F(PluginLifecycle, NoAircraftNamesMeansNoChange) {
    loadEnabled();
    host.runFor(6.0);
    EXPECT_EQ(count("Aircraft change detected"), 0);
}

// One enabled plug-in's loops, named by what they are for. The host cannot
// name a callback inside the plug-in; each loop is told by its place in the
// registration order, the time it was registered and the delay of its first call.
struct ExpectedLoop {
    const char* what;
    double registeredAt;    // seconds after enabling
    double firstCallAfter;  // seconds after its registration
    // 0 is removed first.
    int removalOrder;       // its place when disabling stops everything
};

// Constructor: the published-dataref handler, the two main loops, then the
// components in start order; the recorder's when the aircraft's profile is
// applied. Destructor: the main loops, the components in stop order (the
// recorder first), the handler last (a member).
const ExpectedLoop kEnabledLoops[] = {
    {"published datarefs", 0.0, 0.1, 10},
    {"main loop, every frame", 0.0, 4.0, 0},
    {"main loop, every second", 0.0, 4.0, 1},
    {"navigation: airport loader", 0.0, 2.0, 3},
    {"navigation: navaid loader", 0.0, 5.0, 4},
    {"navigation: nearby airports", 0.0, 10.0, 5},
    {"navigation: nearby navaids", 0.0, 15.0, 6},
    {"request queue", 0.0, 3.0, 7},
    {"touchdown indicator", 0.0, 10.0, 8},
    {"approach monitor", 0.0, 10.0, 9},
    {"recorder", 4.0, 3.0, 2},
};

TEST_F(PluginLifecycle, EnablingRegistersTheLoopsInStartOrderAndDisablingRemovesThemInStopOrder) {
    host.setText("sim/aircraft/view/acf_ICAO", "B738");
    host.setText("sim/aircraft/view/acf_author", "Laminar Research");
    simhost::Plugin plugin = loadStarted();
    const XPLMPluginID id = plugin.id();
    ASSERT_TRUE(plugin.enable());
    // 11 loops minus the recorder, which only registers at 4 s.
    const int atEnable = static_cast<int>(std::size(kEnabledLoops)) - 1;  // no recorder yet
    EXPECT_EQ(plugin.registrations().flightLoops, atEnable);
    // 16 s covers the recorder's registration and the latest first call, the nearby-navaid loop's
    // at 15 s.
    host.runFor(16.0);
    EXPECT_EQ(plugin.registrations().flightLoops, atEnable + 1);
    plugin.disable();
    EXPECT_EQ(plugin.registrations().flightLoops, 0);
    EXPECT_EQ(plugin.registrations().commandHandlers, 12);

    // Removed loops stay listed in registration order, so index i matches kEnabledLoops[i].
    const std::vector<simhost::FlightLoopView> loops = host.flightLoops();
    ASSERT_EQ(loops.size(), std::size(kEnabledLoops));
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const ExpectedLoop& expected = kEnabledLoops[i];
        SCOPED_TRACE(expected.what);
        EXPECT_EQ(loops[i].owner, id);
        EXPECT_NEAR(loops[i].registeredAt, expected.registeredAt, 1e-9);
        ASSERT_TRUE(loops[i].firstCallAt.has_value());
        // Measured from registration: the recorder registers at 4.0 s and is first called at 7.0
        // s.
        EXPECT_NEAR(*loops[i].firstCallAt - loops[i].registeredAt, expected.firstCallAfter, 1e-9);
        EXPECT_EQ(loops[i].removalOrder, expected.removalOrder);
    }
    // From 4 s to 16 s the every-frame loop ran in each of the 601 frames (the
    // simulator had long run one second), the every-second loop 13 times.
    EXPECT_EQ(loops[1].calls, 601);
    // The every-second loop ran at 4, 5, ..., 16 s, which is 13 calls.
    EXPECT_EQ(loops[2].calls, 13);
}

TEST_F(PluginLifecycle, EnableDisableTwiceLeavesNothingBehind) {
    simhost::Plugin plugin = loadStarted();
    ASSERT_TRUE(plugin.enable());
    const simhost::Registrations first = plugin.registrations();
    host.runFor(5.0);
    plugin.disable();
    ASSERT_TRUE(plugin.enable());
    // The second enable registers the same set as the first.
    EXPECT_EQ(plugin.registrations().describe(), first.describe());
    host.runFor(5.0);
    plugin.disable();
    EXPECT_EQ(plugin.registrations().flightLoops, 0);
    EXPECT_EQ(count("XPluginEnable_begin"), 2);
    EXPECT_EQ(count("XPluginEnable_end"), 2);
    EXPECT_EQ(count("XPluginDisable_begin"), 2);
    EXPECT_EQ(count("XPluginDisable_end"), 2);
    EXPECT_EQ(count("Deconstruct Glideward.class START"), 2);
    // The second enable keeps the user ID the first one created.
    EXPECT_EQ(count("Show welcome window(1,1)"), 1);
    plugin.stop();
    // Stop also removes the command handlers that start registered.
    EXPECT_TRUE(plugin.registrations().empty()) << plugin.registrations().describe();
    EXPECT_TRUE(plugin.unload().empty());
}

TEST_F(PluginLifecycle, StopLeavesNothingRegistered) {
    simhost::Plugin plugin = loadEnabled();
    // 11 s lets every loop whose first call comes by 10 s after enabling run before stopping.
    host.runFor(11.0);
    plugin.disable();
    plugin.stop();
    EXPECT_TRUE(inOrder({"XPluginStop_begin", "XPluginStop_end"}));
    EXPECT_TRUE(plugin.registrations().empty()) << plugin.registrations().describe();
    EXPECT_FALSE(host.menu({"Plugins", "Glideward", "Active check height"}).has_value());
    // Every command the host knows is checked, not only the plug-in's own.
    for (const auto& command : host.commands())
        EXPECT_TRUE(command.handlers.empty()) << command.name;
    EXPECT_TRUE(plugin.unload().empty());
}

// Disabling a plug-in that was started but never enabled: no main object exists, so only the entry
// point's own lines appear.
TEST_F(PluginLifecycle, DisableWithoutMainObjectLogsOnlyItsTwoLines) {
    simhost::Plugin plugin = loadStarted();
    host.clearLog();
    plugin.disable();
    EXPECT_EQ(messages(), (std::vector<std::string>{"[DEBUG] XPluginDisable_begin",
                                                    "[DEBUG] XPluginDisable_end"}));
}

TEST_F(PluginLifecycle, TheSelfMessageRebuildsTheMenuAndOthersAreIgnored) {
    simhost::Plugin plugin = loadStarted();
    simhost::InProcessPlugin other;
    other.signature = "other.plugin";
    const simhost::Plugin otherPlugin = host.addInProcessPlugin(other);
    host.clearLog();

    // The self message from another sender, and the simulator's messages before enabling, all log
    // nothing.
    plugin.sendMessage(kUpdateMenuMessage, nullptr, otherPlugin.id());
    plugin.sendMessage(XPLM_MSG_PLANE_LOADED, reinterpret_cast<void*>(1), XPLM_PLUGIN_XPLANE);
    plugin.sendMessage(XPLM_MSG_PLANE_CRASHED, nullptr, XPLM_PLUGIN_XPLANE);
    EXPECT_EQ(messages(), std::vector<std::string>{});

    // Only a self message that comes from the plug-in's own ID rebuilds the menu.
    plugin.sendMessage(kUpdateMenuMessage, nullptr, plugin.id());
    EXPECT_EQ(messages(), std::vector<std::string>{"[DEBUG] Update menu message received"});
    host.clearLog();
    ASSERT_TRUE(plugin.enable());
    host.clearLog();
    // Once enabled, a PLANE_LOADED message with a null parameter is logged with (0).
    host.sendSimMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"[DEBUG] Message from X-Plane received: PLANE_LOADED (0)"});
}

TEST_F(PluginLifecycle, TheLogReachesTheSimulatorsLogFile) {
    simhost::Plugin plugin = loadEnabled();
    plugin.disable();
    // Log.txt in the sim root receives every log line with the plug-in's name in front.
    const std::string logFile = readFile(fs::path(simRoot) / "Log.txt");
    EXPECT_NE(logFile.find("Glideward [DEBUG] XPluginEnable_end"), std::string::npos);
}

}  // namespace
