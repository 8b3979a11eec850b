// Plug-in code linked into the test executable itself: the host finds the
// entry points this process exports and drives them like a loaded plug-in's.
#include <cstring>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMPlugin.h"
#include "XPLMProcessing.h"

namespace {

// Entry-point calls in the order the host makes them, checked at the end of the test.
std::vector<std::string> entries;
// XPLMGetMyID as seen inside XPluginStart, to show the host makes this plug-in the caller already
// during start.
XPLMPluginID idSeenAtStart = XPLM_NO_PLUGIN_ID;
int loopCalls = 0;

// Counts calls and returns -1, so it runs every frame while registered between enable and disable.
float loop(float, float, int, void*) {
    ++loopCalls;
    return -1.0f;
}

}  // namespace

// These entry points are exported by the test executable itself and found by
// EntryPoints::fromProcess; the strings are copied into buffers the host supplies.
PLUGIN_API int XPluginStart(char* name, char* signature, char* description) {
    std::strcpy(name, "Linked In");
    std::strcpy(signature, "test.linked");
    std::strcpy(description, "Plug-in code linked into the test");
    idSeenAtStart = XPLMGetMyID();
    entries.push_back("start");
    return 1;
}

PLUGIN_API int XPluginEnable(void) {
    entries.push_back("enable");
    XPLMRegisterFlightLoopCallback(loop, -1.0f, nullptr);
    return 1;
}

PLUGIN_API void XPluginDisable(void) {
    entries.push_back("disable");
    XPLMUnregisterFlightLoopCallback(loop, nullptr);
}

PLUGIN_API void XPluginStop(void) { entries.push_back("stop"); }

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID from, int message, void*) {
    entries.push_back("message " + std::to_string(message) + " from " + std::to_string(from));
}

namespace {

using ::testing::ElementsAre;

using InProcessTest = HostTest;

// Four frames give four loop calls. The plane-loaded message arrives from id 0, the simulator.
// unload disables then stops, and because disable unregisters the loop, nothing is left over.
TEST_F(InProcessTest, TheProcesssOwnEntryPointsRunAsAPlugin) {
    const simhost::EntryPoints entry = simhost::EntryPoints::fromProcess();
    ASSERT_TRUE(entry.start && entry.stop && entry.enable && entry.disable && entry.receiveMessage);
    simhost::InProcessPlugin inProcess;
    inProcess.filePath = simRoot + "/Resources/plugins/Linked/lin_x64/Linked.xpl";
    inProcess.entryPoints = entry;
    simhost::Plugin plugin = host.addInProcessPlugin(inProcess);
    EXPECT_FALSE(plugin.isStarted());

    ASSERT_TRUE(plugin.start());
    EXPECT_EQ(idSeenAtStart, plugin.id());
    EXPECT_EQ(plugin.info().name, "Linked In");
    EXPECT_EQ(plugin.info().filePath, inProcess.filePath);
    ASSERT_TRUE(plugin.enable());
    host.runFrames(4);
    host.sendSimMessage(XPLM_MSG_PLANE_LOADED, nullptr);
    EXPECT_TRUE(plugin.unload().empty());
    EXPECT_EQ(loopCalls, 4);
    EXPECT_THAT(entries, ElementsAre("start", "enable", "message 102 from 0", "disable", "stop"));
}

}  // namespace
