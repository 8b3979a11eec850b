// A small plug-in for testing the host: built like the real plug-in (hidden
// symbols, five entry points, SDK resolved from the loading process) and
// registering a little of everything: datarefs, flight loops, a command, a
// menu and shared data, logging each step as "[probe <tag>] ...".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "XPLMDataAccess.h"
#include "XPLMDisplay.h"
#include "XPLMMenus.h"
#include "XPLMPlugin.h"
#include "XPLMProcessing.h"
#include "XPLMUtilities.h"
#include "core/Clock.h"
#include "plugin/HostClock.h"
#include "probe/Probe.h"

namespace {

// Every dataref the probe publishes is named under this prefix; with tag "a", publish("int")
// registers "probe/a/int".
const std::string kPrefix = std::string("probe/") + PROBE_TAG + "/";

// PROBE_TAG is pasted into the literal at compile time, so each build of the probe tags its own
// lines, and the appended newline makes each call one log line.
void log(const std::string& text) { XPLMDebugString(("[probe " PROBE_TAG "] " + text + "\n").c_str()); }

// Lives until the library is closed, like the real plug-in's windows.
XPLMWindowID window = nullptr;

// Proves that dlclose ran the probe's static destructors, which still may
// clean up through the SDK.
struct UnloadWitness {
    // Runs when the library's static objects are destroyed, after XPluginStop, so it can only
    // destroy the window and log if the host's SDK functions still answer at that point.
    ~UnloadWitness() {
        if (window) XPLMDestroyWindow(window);
        log("unloaded");
    }
} witness;

// Backing store for the writable "int" dataref; only writeStoredInt changes it.
int storedInt = 0;
// Incremented by countFrames once per call and read back through the "frames" dataref via its
// refcon.
int frames = 0;
// Counts every phase delivered to toggle, not just whole commands, and is exposed as
// "command_phases".
int commandPhases = 0;
int ticks = 0;
// Set only by the kLeakAtStop message; makes XPluginStop skip removing the command handler and the
// menus.
bool leakAtStop = false;
const float floatValues[] = {1.5f, 2.5f, 3.5f};
const int intValues[] = {7, 8, 9};
// The "text" dataref therefore reports 5 bytes with no terminator, so readers must rely on the
// returned count.
const char text[] = {'G', 'L', 'I', 'D', 'E'};  // no terminating zero

std::vector<XPLMDataRef> published;
XPLMCommandRef toggleCommand = nullptr;
XPLMMenuID menu = nullptr;
int pluginsMenuItem = -1;
XPLMFlightLoopID oneShot = nullptr;

// Follows the SDK's array-read convention: a null out asks for the total size; otherwise up to max
// elements are copied from offset. Example: size 3, offset 1, max 5 gives n = min(5, 2) = 2,
// copying values[1] and values[2]. An offset outside 0..size-1 or a max of zero or less copies
// nothing and returns 0.
template <typename T>
int copyRange(const T* values, int size, T* out, int offset, int max) {
    if (!out) return size;
    if (offset < 0 || offset >= size || max <= 0) return 0;
    const int n = std::min(max, size - offset);
    std::memcpy(out, values + offset, sizeof(T) * n);
    return n;
}

int readStoredInt(void*) { return storedInt; }
void writeStoredInt(void*, int value) { storedInt = value; }
float readNumberFloat(void*) { return 2.5f; }
double readNumberDouble(void*) { return 2.5; }
int readFloats(void*, float* out, int offset, int max) { return copyRange(floatValues, 3, out, offset, max); }
int readInts(void*, int* out, int offset, int max) { return copyRange(intValues, 3, out, offset, max); }
int readText(void*, void* out, int offset, int max) {
    return copyRange(text, 5, static_cast<char*>(out), offset, max);
}
// The refcon points at the counter to report (frames or commandPhases), so one reader serves both
// datarefs.
int readCounter(void* refcon) { return *static_cast<int*>(refcon); }
// Answers whatever XPLMGetMyID returns while the host is running this accessor, letting a test see
// which plug-in the host treats as current during a read.
int readMyId(void*) { return XPLMGetMyID(); }

// Only an int writer can be passed, and all other writers are registered as null, so "int" is the
// only dataref that accepts writes. The same refcon serves reads and writes. A failed registration
// is logged, but its null ref is still stored so XPluginStop walks every attempt.
void publish(const char* name, XPLMDataTypeID type, int writable, XPLMGetDatai_f ri, XPLMSetDatai_f wi,
             XPLMGetDataf_f rf, XPLMGetDatad_f rd, XPLMGetDatavi_f rvi, XPLMGetDatavf_f rvf, XPLMGetDatab_f rb,
             void* refcon = nullptr) {
    XPLMDataRef ref = XPLMRegisterDataAccessor((kPrefix + name).c_str(), type, writable, ri, wi, rf, nullptr, rd,
                                               nullptr, rvi, nullptr, rvf, nullptr, rb, nullptr, refcon, refcon);
    if (!ref) log(std::string("could not publish ") + name);
    published.push_back(ref);
}

float elapsedRunningTime() {
    return XPLMGetDataf(XPLMFindDataRef("sim/time/total_running_time_sec"));
}

// Returning 1.0 asks to be called again one second later; each call logs the tick count and the
// simulator's running time.
float heartbeat(float, float, int, void*) {
    char line[64];
    std::snprintf(line, sizeof line, "tick %d at %.2f", ++ticks, elapsedRunningTime());
    log(line);
    return 1.0f;
}

// A negative return counts in flight loops, so -1 requests a call on every frame.
float countFrames(float, float, int, void*) {
    ++frames;
    return -1.0f;
}

float once(float, float, int, void*) {
    char line[64];
    std::snprintf(line, sizeof line, "one-shot at %.2f", elapsedRunningTime());
    log(line);
    return 0.0f;
}

void sharedChanged(void*) { log("shared value changed"); }

// Only the end phase flips the check mark of item 2, which is "Toggle" (Ping is 0, the separator
// 1). Returning 0 tells the SDK not to pass the command on to other handlers.
int toggle(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    ++commandPhases;
    if (phase == xplm_CommandEnd) {
        XPLMMenuCheck check = xplm_Menu_NoCheck;
        XPLMCheckMenuItemState(menu, 2, &check);
        XPLMCheckMenuItem(menu, 2, check == xplm_Menu_Checked ? xplm_Menu_Unchecked : xplm_Menu_Checked);
    }
    return 0;
}

// menuRef is the "probe menu" string given to XPLMCreateMenu and itemRef the string given when the
// item was appended; only Ping has one. A selection logs both strings and checks item 0.
void menuHandler(void* menuRef, void* itemRef) {
    log(std::string("menu ") + static_cast<const char*>(menuRef) + " " + static_cast<const char*>(itemRef));
    XPLMCheckMenuItem(menu, 0, xplm_Menu_Checked);
}

// Joining before returning means the worker's SDK calls are complete, and recorded by the host, by
// the time the message handler returns to the test.
void callFromWorker() {
    std::thread worker([] {
        XPLMDataRef time = XPLMFindDataRef("sim/time/total_running_time_sec");
        XPLMGetDataf(time);
        log("hello from a worker");
    });
    worker.join();
}

}  // namespace

// The signature "simhost.probe.<tag>" is what kSendHello looks other probes up by. Pointing the
// core clock at the host's UTC source here lets kReadClock report the host's time.
PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription) {
    std::strcpy(outName, PROBE_NAME);
    std::strcpy(outSignature, "simhost.probe." PROBE_TAG);
    std::strcpy(outDescription, "Exercises the headless simulator host");
    gw::setUtcSource(gw::hostUtcSource());
    log("XPluginStart");
#if PROBE_REFUSE_START
    log("refusing to start");
    return 0;
#endif
    char path[512];
    // Only the file path is requested; the other outputs are passed as null.
    XPLMGetPluginInfo(XPLMGetMyID(), nullptr, path, nullptr, nullptr);
    log(std::string("my path ") + path);

    publish("int", xplmType_Int, 1, readStoredInt, writeStoredInt, nullptr, nullptr, nullptr, nullptr, nullptr);
    // One dataref offering both float and double readers, both answering 2.5.
    publish("number", xplmType_Float | xplmType_Double, 0, nullptr, nullptr, readNumberFloat, readNumberDouble,
            nullptr, nullptr, nullptr);
    publish("floats", xplmType_FloatArray, 0, nullptr, nullptr, nullptr, nullptr, nullptr, readFloats, nullptr);
    publish("ints", xplmType_IntArray, 0, nullptr, nullptr, nullptr, nullptr, readInts, nullptr, nullptr);
    publish("text", xplmType_Data, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, readText);
    publish("frames", xplmType_Int, 0, readCounter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &frames);
    publish("command_phases", xplmType_Int, 0, readCounter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            &commandPhases);
    publish("my_id", xplmType_Int, 0, readMyId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    toggleCommand = XPLMCreateCommand(("probe/" PROBE_TAG "/toggle"), "Probe: toggle");
    XPLMRegisterCommandHandler(toggleCommand, toggle, 1, nullptr);

    XPLMMenuID plugins = XPLMFindPluginsMenu();
    // The index of this Plugins-menu item is kept so the submenu can hang from it and XPluginStop
    // can remove it.
    pluginsMenuItem = XPLMAppendMenuItem(plugins, PROBE_NAME, nullptr, 0);
    menu = XPLMCreateMenu(PROBE_NAME, plugins, pluginsMenuItem, menuHandler, const_cast<char*>("probe menu"));
    XPLMAppendMenuItem(menu, "Ping", const_cast<char*>("ping"), 0);
    XPLMAppendMenuSeparator(menu);
    // Appended third, after Ping and the separator, which puts it at the index 2 that toggle
    // checks.
    XPLMAppendMenuItemWithCommand(menu, "Toggle", toggleCommand);

    // Zero-initialising leaves every callback unset; the 200x200 window exists only for the unload
    // destructor to destroy.
    XPLMCreateWindow_t params{};
    params.structSize = sizeof params;
    params.left = 100;
    params.top = 300;
    params.right = 300;
    params.bottom = 100;
    params.layer = xplm_WindowLayerFloatingWindows;
    window = XPLMCreateWindowEx(&params);
    return 1;
}

PLUGIN_API int XPluginEnable(void) {
    log("XPluginEnable");
    // heartbeat first fires after one second, countFrames on the next flight loop.
    XPLMRegisterFlightLoopCallback(heartbeat, 1.0f, nullptr);
    XPLMRegisterFlightLoopCallback(countFrames, -1.0f, nullptr);
    XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t), xplm_FlightLoop_Phase_BeforeFlightModel, once,
                                  nullptr};
    oneShot = XPLMCreateFlightLoop(&params);
    // The trailing 1 makes the 0.5 s interval relative to now, so once fires half a second after
    // enabling.
    XPLMScheduleFlightLoop(oneShot, 0.5f, 1);
    if (!XPLMShareData("probe/shared/value", xplmType_Float, sharedChanged, nullptr)) log("could not share");
    return 1;
}

// Undoes exactly what XPluginEnable registered; the one-shot loop is destroyed, so a re-enable
// creates a fresh one.
PLUGIN_API void XPluginDisable(void) {
    log("XPluginDisable");
    XPLMUnregisterFlightLoopCallback(heartbeat, nullptr);
    XPLMUnregisterFlightLoopCallback(countFrames, nullptr);
    XPLMDestroyFlightLoop(oneShot);
    XPLMUnshareData("probe/shared/value", xplmType_Float, sharedChanged, nullptr);
}

PLUGIN_API void XPluginStop(void) {
    log("XPluginStop");
    // Datarefs are removed in every case, including under leakAtStop; only the command handler and
    // menus can be left behind.
    for (XPLMDataRef ref : published) XPLMUnregisterDataAccessor(ref);
    published.clear();
    if (leakAtStop) return;
    XPLMUnregisterCommandHandler(toggleCommand, toggle, 1, nullptr);
    // The submenu is destroyed before the Plugins-menu item it hangs from is removed.
    XPLMDestroyMenu(menu);
    XPLMRemoveMenuItem(XPLMFindPluginsMenu(), pluginsMenuItem);
}

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID from, int message, void* param) {
    switch (message) {
    // param must point to an int64 that receives the probe's UTC clock in microseconds.
    case probe::kReadClock:
        *static_cast<std::int64_t*>(param) = gw::utcMicroseconds();
        break;
    case probe::kCallFromWorker:
        callFromWorker();
        break;
    case probe::kSendHello:
        // param is a signature string; the receiving probe sees this probe's ID as from and logs
        // it.
        XPLMSendMessageToPlugin(XPLMFindPluginBySignature(static_cast<const char*>(param)), probe::kHello, nullptr);
        break;
    case probe::kHello:
        log("hello from " + std::to_string(from));
        break;
    case probe::kLeakAtStop:
        leakAtStop = true;
        break;
    default:
        // Any message without a case is logged with its number and sender.
        log("message " + std::to_string(message) + " from " + std::to_string(from));
    }
}
