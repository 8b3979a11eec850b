// Loading plug-ins: lifecycle, identity, messages, unload and the simulated clock.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMPlugin.h"
#include "XPLMProcessing.h"
#include "probe/Probe.h"

namespace {

using ::testing::ElementsAre;

// Resolves symlinks and relative parts; returns an empty string when the path cannot be resolved.
std::string realPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : "";
}

// With RTLD_NOLOAD, dlopen returns a handle only if the library is already mapped, and dlclose
// gives back the reference that call took.
bool libraryIsMapped(const char* path) {
    void* handle = dlopen(realPath(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

using PluginTest = HostTest;

// The reported path is the resolved absolute one, and lookups by signature, by path and by index
// all lead to the same id.
TEST_F(PluginTest, StartReportsTheIdentityAndTheAbsoluteFilePath) {
    simhost::Plugin probe = loadStartedProbe(PROBE_A);
    const simhost::PluginInfo info = probe.info();
    EXPECT_EQ(info.name, "Probe A");
    EXPECT_EQ(info.signature, "simhost.probe.a");
    EXPECT_EQ(info.description, "Exercises the headless simulator host");
    EXPECT_EQ(info.filePath, realPath(PROBE_A));
    // The plug-in finds its own file through XPLMGetMyID and XPLMGetPluginInfo.
    EXPECT_TRUE(host.logContains("[probe a] my path " + realPath(PROBE_A)));

    EXPECT_EQ(XPLMFindPluginBySignature("simhost.probe.a"), probe.id());
    EXPECT_EQ(XPLMFindPluginBySignature("nobody"), XPLM_NO_PLUGIN_ID);
    EXPECT_EQ(XPLMFindPluginByPath(realPath(PROBE_A).c_str()), probe.id());
    EXPECT_EQ(XPLMCountPlugins(), 1);
    EXPECT_EQ(XPLMGetNthPlugin(0), probe.id());
    EXPECT_EQ(XPLMGetNthPlugin(1), XPLM_NO_PLUGIN_ID);
    char name[256], path[512], signature[256], description[256];
    XPLMGetPluginInfo(probe.id(), name, path, signature, description);
    EXPECT_STREQ(name, "Probe A");
    EXPECT_EQ(std::string(path), realPath(PROBE_A));
    EXPECT_STREQ(signature, "simhost.probe.a");
}

// A stopped plug-in stays mapped until unload, and the window it still holds is closed by its
// static destructor, so unload reports nothing left. substr(10) strips the 10-character "[probe a]
// " prefix. Enabling after unload throws logic_error.
TEST_F(PluginTest, EntryPointsRunInOrderAndEnableDisableRepeat) {
    simhost::Plugin probe = host.loadPlugin(PROBE_A);
    ASSERT_TRUE(probe.start());
    EXPECT_FALSE(XPLMIsPluginEnabled(probe.id()));
    ASSERT_TRUE(probe.enable());
    EXPECT_TRUE(XPLMIsPluginEnabled(probe.id()));
    probe.disable();
    EXPECT_FALSE(XPLMIsPluginEnabled(probe.id()));
    ASSERT_TRUE(probe.enable());
    probe.disable();
    probe.stop();
    EXPECT_TRUE(libraryIsMapped(PROBE_A));
    EXPECT_EQ(probe.registrations().windows, 1);  // its static destructor closes it
    EXPECT_TRUE(probe.unload().empty());

    std::vector<std::string> entries;
    for (const std::string& line : linesStartingWith("[probe a] "))
        if (line.find("XPlugin") != std::string::npos || line.find("unloaded") != std::string::npos)
            entries.push_back(line.substr(10));
    EXPECT_THAT(entries, ElementsAre("XPluginStart", "XPluginEnable", "XPluginDisable", "XPluginEnable",
                                     "XPluginDisable", "XPluginStop", "unloaded"));
    EXPECT_FALSE(probe.isLoaded());
    EXPECT_FALSE(libraryIsMapped(PROBE_A));
    EXPECT_THROW(probe.enable(), std::logic_error);
}

// A start that returns 0 leads straight to unload: no enable and no messages follow, and the
// plug-in is absent from every lookup.
TEST_F(PluginTest, ARefusedStartUnloadsThePluginWithoutFurtherCalls) {
    simhost::Plugin probe = host.loadPlugin(PROBE_REFUSING);
    EXPECT_FALSE(probe.start());
    EXPECT_FALSE(probe.isLoaded());
    EXPECT_FALSE(libraryIsMapped(PROBE_REFUSING));
    EXPECT_TRUE(host.plugins().empty());
    EXPECT_EQ(XPLMFindPluginBySignature("simhost.probe.r"), XPLM_NO_PLUGIN_ID);
    host.sendSimMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    EXPECT_THAT(host.logLines(),
                ElementsAre("[probe r] XPluginStart", "[probe r] refusing to start", "[probe r] unloaded"));
    EXPECT_THROW(probe.enable(), std::logic_error);
}

// Unloading an enabled plug-in calls XPluginDisable then XPluginStop before closing the library.
TEST_F(PluginTest, UnloadStopsAnEnabledPluginFirst) {
    simhost::Plugin probe = loadEnabledProbe(PROBE_A);
    EXPECT_TRUE(probe.unload().empty());
    EXPECT_THAT(linesStartingWith("[probe a] XPlugin"),
                ElementsAre("[probe a] XPluginStart", "[probe a] XPluginEnable", "[probe a] XPluginDisable",
                            "[probe a] XPluginStop"));
}

// Sim messages carry sender 0. A plug-in message carries the sending plug-in's id. A disabled
// plug-in receives neither.
TEST_F(PluginTest, MessagesReachEnabledPluginsWithTheSendersId) {
    simhost::Plugin a = loadEnabledProbe(PROBE_A);
    simhost::Plugin b = loadEnabledProbe(PROBE_B);

    host.sendSimMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    EXPECT_TRUE(host.logContains("[probe a] message 102 from 0"));
    EXPECT_TRUE(host.logContains("[probe b] message 102 from 0"));

    a.sendMessage(probe::kSendHello, const_cast<char*>("simhost.probe.b"));
    EXPECT_THAT(linesStartingWith("[probe b] hello"), ElementsAre("[probe b] hello from " + std::to_string(a.id())));

    host.clearLog();
    b.disable();
    a.sendMessage(probe::kSendHello, const_cast<char*>("simhost.probe.b"));
    host.sendSimMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    EXPECT_TRUE(linesStartingWith("[probe b] hello").empty());
    EXPECT_FALSE(host.logContains("[probe b] message 102"));
}

// kLeakAtStop makes the probe leave a command handler and a menu registered at stop. unload
// removes them and counts them. Afterward the command runs with no handlers, the published int
// reads 0, and two seconds of frames raise no fault.
TEST_F(PluginTest, UnloadDropsWhatThePluginLeftSoItIsNeverCalledAgain) {
    simhost::Plugin probe = loadEnabledProbe(PROBE_A);
    probe.sendMessage(probe::kLeakAtStop);
    XPLMDataRef published = XPLMFindDataRef("probe/a/int");
    ASSERT_NE(published, nullptr);

    const simhost::Registrations leftOver = probe.unload();
    EXPECT_EQ(leftOver.commandHandlers, 1);
    EXPECT_EQ(leftOver.menus, 1);
    EXPECT_EQ(leftOver.flightLoops, 0);
    EXPECT_EQ(leftOver.describe(), "1 command handler, 1 menu");

    // The library is gone: nothing may reach its code any more.
    ASSERT_FALSE(libraryIsMapped(PROBE_A));
    host.commandOnce("probe/a/toggle");
    EXPECT_TRUE(host.command("probe/a/toggle")->handlers.empty());
    EXPECT_FALSE(host.menu({"Plugins", "Probe A"}).has_value());
    EXPECT_TRUE(host.pluginsMenu().items.empty());
    EXPECT_EQ(XPLMGetDatai(published), 0);
    host.runFor(2.0);
    EXPECT_TRUE(host.faults().empty());
}

// When dlclose leaves the library mapped, its destructors never run, so its window counts as left
// over and the host records a fault naming the resolved path.
TEST_F(PluginTest, ALibraryThatStaysLoadedAfterUnloadIsAFault) {
    simhost::Plugin probe = loadEnabledProbe(PROBE_STICKY);
    const simhost::Registrations leftOver = probe.unload();
    EXPECT_EQ(leftOver.windows, 1);  // its destructors never ran
    EXPECT_FALSE(host.logContains("[probe s] unloaded"));
    EXPECT_THAT(host.faults(), ElementsAre("the library of plug-in " + std::to_string(probe.id()) +
                                           " stayed loaded after dlclose: " + realPath(PROBE_STICKY)));
}

// The working directory is the simulator root, and Log.txt there is exactly the concatenation of
// every debug string in order.
TEST_F(PluginTest, LogTxtInTheSimulatorFolderHoldsEveryDebugString) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), simRoot);
    loadEnabledProbe(PROBE_A);
    XPLMDebugString("written by the test\n");

    std::ifstream file(simRoot + "/Log.txt");
    std::stringstream content;
    content << file.rdbuf();
    std::string expected;
    for (const std::string& s : host.debugStrings()) expected += s;
    EXPECT_EQ(content.str(), expected);
    EXPECT_NE(content.str().find("[probe a] XPluginEnable\nwritten by the test\n"), std::string::npos);
}

// 600 s at 0.1 s is 6000 frames, and UTC advances by 600,000,000 µs for both the plug-in and the
// host. The probe's one-second loop logs 600 ticks, and its one-shot runs once at 0.5 s.
TEST_F(PluginTest, ThePluginsUtcClockAndTimeDatarefsFollowSimulatedTime) {
    const std::int64_t start = 1700000000123456;
    host.setUtcStart(start);
    host.setFrameDuration(0.1);
    simhost::Plugin probe = loadEnabledProbe(PROBE_A);
    host.runFor(600.0);  // ten simulated minutes, replayed in well under a second
    std::int64_t pluginUtc = 0;
    probe.sendMessage(probe::kReadClock, &pluginUtc);
    EXPECT_EQ(pluginUtc, start + 600000000);
    EXPECT_EQ(host.utcMicroseconds(), start + 600000000);

    const auto ticks = linesStartingWith("[probe a] tick");
    ASSERT_EQ(ticks.size(), 600u);
    EXPECT_EQ(ticks[0], "[probe a] tick 1 at 1.00");
    EXPECT_EQ(ticks[599], "[probe a] tick 600 at 600.00");
    EXPECT_THAT(linesStartingWith("[probe a] one-shot"), ElementsAre("[probe a] one-shot at 0.50"));
}

// Each run resets the host, uses a new temporary root and replays 30 s at 0.05 s; equal logs show
// the run depends only on simulated time.
TEST_F(PluginTest, TwoRunsOfTheSameFlightGiveTheSameLog) {
    auto flight = [&] {
        host.reset();
        host.makeTemporarySimRoot();
        host.setFrameDuration(0.05);
        simhost::Plugin probe = loadEnabledProbe(PROBE_A);
        host.runFor(30.0);
        probe.unload();
        return host.logLines();
    };
    const auto first = flight();
    EXPECT_EQ(first, flight());
    EXPECT_GT(first.size(), 30u);
}

// A missing file and a non-library file both throw runtime_error, the first naming the file, and
// neither adds a plug-in.
TEST_F(PluginTest, LoadFailuresNameTheFileAndTheReason) {
    try {
        host.loadPlugin(simRoot + "/missing.xpl");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.xpl"), std::string::npos);
    }
    std::ofstream(simRoot + "/garbage.xpl") << "not a shared object";
    EXPECT_THROW(host.loadPlugin(simRoot + "/garbage.xpl"), std::runtime_error);
    EXPECT_TRUE(host.plugins().empty());
}

// ---- In-process plug-ins --------------------------------------------------

int throwingEnable() { throw std::runtime_error("boom"); }

// Writes 300 bytes into the 256-byte name; the host reports the overrun and reads back only the
// first 255 bytes as the name.
int overrunningStart(char* name, char* signature, char* description) {
    std::memset(name, 'x', 300);  // into the guard band behind the 256 bytes
    std::strcpy(signature, "test.overrun");
    description[0] = '\0';
    return 1;
}

// Returning 0 means the loop is never called again after its first call.
float idle(float, float, int, void*) { return 0.0f; }

// Leaves a 1 s flight loop registered and then refuses to start.
int registeringThenRefusingStart(char* name, char*, char*) {
    std::strcpy(name, "Half started");
    XPLMRegisterFlightLoopCallback(idle, 1.0f, nullptr);
    return 0;
}

// The refusal is recorded as a fault that counts the leftover loop, and the host removes it, so
// running past 1 s does not call idle.
TEST_F(PluginTest, ARefusedStartThatLeavesRegistrationsBehindIsAFault) {
    simhost::InProcessPlugin inProcess;
    inProcess.entryPoints.start = registeringThenRefusingStart;
    simhost::Plugin plugin = host.addInProcessPlugin(inProcess);
    EXPECT_FALSE(plugin.start());
    EXPECT_THAT(host.faults(), ElementsAre("plug-in " + std::to_string(plugin.id()) +
                                           " refused to start but left 1 flight loop registered"));
    host.runFor(2.0);  // the loop is gone
}

// An in-process plug-in is started as soon as it is added. The latest one added is the caller of
// SDK calls from test code, and runAs makes another one the caller only for the lambda.
TEST_F(PluginTest, AnInProcessPluginIsTheCallerOfSdkCallsFromTestCode) {
    simhost::InProcessPlugin inProcess;
    inProcess.filePath = "/opt/sim/Resources/plugins/Glideward/lin_x64/Glideward.xpl";
    inProcess.name = "In-process";
    inProcess.signature = "test.inprocess";
    simhost::Plugin me = host.addInProcessPlugin(inProcess);
    EXPECT_TRUE(me.isStarted());
    EXPECT_EQ(XPLMGetMyID(), me.id());
    char path[512];
    XPLMGetPluginInfo(XPLMGetMyID(), nullptr, path, nullptr, nullptr);
    EXPECT_EQ(std::string(path), inProcess.filePath);
    EXPECT_EQ(XPLMFindPluginBySignature("test.inprocess"), me.id());

    simhost::Plugin other = host.addInProcessPlugin({"/other.xpl", "Other", "test.other", "", {}});
    XPLMPluginID seen = XPLM_NO_PLUGIN_ID;
    host.runAs(me, [&] { seen = XPLMGetMyID(); });
    EXPECT_EQ(seen, me.id());
    EXPECT_EQ(XPLMGetMyID(), other.id());  // the latest in-process plug-in
}

// Faults are recorded in the order they happen: the overrun during start, then the throw during
// enable, which makes enable return false.
TEST_F(PluginTest, ExceptionsAndBufferOverrunsOfPluginsAreFaults) {
    simhost::InProcessPlugin inProcess;
    inProcess.entryPoints.start = overrunningStart;
    inProcess.entryPoints.enable = throwingEnable;
    simhost::Plugin plugin = host.addInProcessPlugin(inProcess);
    EXPECT_TRUE(plugin.start());
    EXPECT_EQ(plugin.info().name, std::string(255, 'x'));
    EXPECT_FALSE(plugin.enable());
    const std::string id = std::to_string(plugin.id());
    EXPECT_THAT(host.faults(),
                ElementsAre("XPluginStart of plug-in " + id + " wrote past its 256-byte name buffer",
                            "XPluginEnable of plug-in " + id + " threw: boom"));
}

}  // namespace
