// The five entry points through which the simulator loads, enables, disables
// and unloads the plug-in, and the plug-in's identity.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "XPLMDefs.h"
#include "XPLMPlugin.h"
#include "XPLMUtilities.h"
#include "analysis/Recorder.h"
#include "core/Glideward.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/PluginMenu.h"
#include "core/SimulatorThread.h"
#include "core/Version.h"
#include "plugin/HostClock.h"
#include "ui/WindowInstances.h"
#include "ui/XPImgWindow.h"

namespace {
// The simulator passes buffers of 256 bytes.
constexpr std::size_t kIdentityBuffer = 256;

void copyIdentity(char* out, const std::string& text) {
    if (out != nullptr) std::snprintf(out, kIdentityBuffer, "%s", text.c_str());
}
}  // namespace

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription) {
    return gw::guardedValue(0, "XPluginStart", [&] {
        // Simulated time when the headless host runs us; the system's clocks in the simulator.
        gw::setUtcSource(gw::hostUtcSource());
        gw::setSteadySource(gw::hostSteadySource());
        // Our log lines go to the simulator's log from here until the plug-in is unloaded.
        setLogSink(&XPLMDebugString);
        putLogHeader("Glideward(" + plugin_version.to_string() + "):");
        // The simulator starts plug-ins on its main thread: the only thread
        // that may call it from now on.
        gw::recordSimulatorThread();
        copyIdentity(outName, "Glideward " + plugin_version.to_string());
        copyIdentity(outSignature, "kelvo.Glideward");
        copyIdentity(outDescription, "Approach+Landing data monitoring (FDM) for X-Plane");
        Log(DEBUG, "XPluginStart_begin");
        RegisterMenuItems();
        Log(DEBUG, "XPluginStart_end");
        return 1;
    }, gw::kEntryPointFailure);
}

PLUGIN_API int XPluginEnable(void) {
    // "Unkonwn" is how this entry point has always spelt it in the log.
    static constexpr gw::FailureLine kEnableFailure{ERROR, "Exception in %s: %s", "Unkonwn error in %s"};
    Log(DEBUG, "XPluginEnable_begin");
    return gw::guardedValue(0, "XPluginEnable", [] {
        XPImgWindowInit();
        // The simulator never enables twice in a row; should it, the old main
        // object goes first so that nothing is registered twice.
        environment.reset();
        environment = std::make_unique<Glideward>();
        Log(DEBUG, "XPluginEnable_end");
        return 1;
    }, kEnableFailure);
}

PLUGIN_API void XPluginDisable(void) {
    Log(DEBUG, "XPluginDisable_begin");
    gw::guarded("XPluginDisable", [] {
        std::unique_ptr<Glideward> mainObject = std::move(environment);
        mainObject.reset();
    });
    Log(DEBUG, "XPluginDisable_end");
}

PLUGIN_API void XPluginStop(void) {
    Log(DEBUG, "XPluginStop_begin");
    gw::guarded("XPluginStop", [] {
        // No landing analysis runs once the plug-in is unloaded.
        Recorder::Instance()->joinAnalyses();
        // The windows go while the simulator's OpenGL context still exists,
        // before the font atlas they share.
        destroyWindows();
        XPImgWindowCleanup();
        UnregisterMenuItems();
    }, gw::kEntryPointFailure);
    Log(DEBUG, "XPluginStop_end");
}

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID from, int message, void* parameter) {
    gw::guarded("XPluginReceiveMessage", [&] {
        if (message == kUpdateMenuMessage && from == XPLMGetMyID()) {
            Log(DEBUG, "Update menu message received");
            updateCheckHeightMenu();
        } else if (from == XPLM_PLUGIN_XPLANE && message == XPLM_MSG_PLANE_LOADED &&
                   reinterpret_cast<std::intptr_t>(parameter) == 0) {
            Log(DEBUG, "Message from X-Plane received: PLANE_LOADED (0)");
        }
    });
}
