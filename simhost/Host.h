// The headless simulator: the test and tool API of the host that implements the
// SDK calls (xplm/) in this process and loads plug-ins as the simulator does.
// Everything here runs on the host's main thread (the thread that last called
// reset()); only the log and the off-main-thread list may be read from anywhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "XPLMDataAccess.h"
#include "XPLMDefs.h"
#include "XPLMDisplay.h"
#include "XPLMMenus.h"
#include "XPLMPlugin.h"
#include "XPLMProcessing.h"
#include "XPLMUtilities.h"

namespace simhost {

// The five entry points of a plug-in; any may be empty for an in-process plug-in.
struct EntryPoints {
    int (*start)(char* outName, char* outSignature, char* outDescription) = nullptr;
    void (*stop)() = nullptr;
    int (*enable)() = nullptr;
    void (*disable)() = nullptr;
    void (*receiveMessage)(XPLMPluginID from, int message, void* param) = nullptr;

    // The entry points this process itself exports (code under test linked into
    // a test executable built with the host); missing ones stay empty.
    static EntryPoints fromProcess();
};

// Code linked straight into a test executable, acting as a plug-in of its own.
// Without a start entry point the plug-in counts as started at once, with the
// identity given here; with one, start() asks it for its identity.
struct InProcessPlugin {
    std::string filePath;  // what XPLMGetPluginInfo reports as the plug-in's file
    std::string name;
    std::string signature;
    std::string description;
    EntryPoints entryPoints;
};

struct PluginInfo {
    std::string name;
    std::string signature;
    std::string description;
    std::string filePath;  // absolute for a loaded .xpl
};

// What a plug-in still has registered with the host.
struct Registrations {
    int flightLoops = 0;
    int commandHandlers = 0;
    int dataAccessors = 0;
    int sharedData = 0;
    int menus = 0;
    int windows = 0;

    bool empty() const;
    std::string describe() const;  // e.g. "2 flight loops, 1 window"
};

// A handle to one plug-in of the host. It is a plug-in ID: copying it is free and
// it never dangles (operations on an unloaded plug-in throw std::logic_error).
class Plugin {
public:
    Plugin() = default;
    explicit Plugin(XPLMPluginID id) : id_(id) {}

    XPLMPluginID id() const { return id_; }
    PluginInfo info() const;

    // XPluginStart with three 256-byte buffers. A result of 0 unloads the
    // plug-in at once, without any further call, and start() returns false.
    bool start();
    // XPluginEnable / XPluginDisable, called whenever asked while the plug-in is
    // started (the simulator alternates them; a test may not).
    bool enable();
    void disable();
    // XPluginStop; a still enabled plug-in is disabled first.
    void stop();
    // Disables and stops as needed and closes the library (its static
    // destructors run as this plug-in). Whatever it still has registered then
    // is returned and dropped, so the host never calls into unloaded code.
    Registrations unload();

    // Calls XPluginReceiveMessage directly, whatever the plug-in's state.
    void sendMessage(int message, void* param = nullptr, XPLMPluginID from = XPLM_PLUGIN_XPLANE);

    bool isLoaded() const;
    bool isStarted() const;
    bool isEnabled() const;
    Registrations registrations() const;

private:
    XPLMPluginID id_ = XPLM_NO_PLUGIN_ID;
};

struct MenuView;

struct MenuItemView {
    std::string name;
    bool separator = false;
    XPLMMenuCheck check = xplm_Menu_NoCheck;
    bool enabled = true;
    std::string command;  // name of the command the item runs, if any
    void* itemRef = nullptr;
    std::shared_ptr<const MenuView> submenu;  // the menu attached to this item, if any
};

struct MenuView {
    XPLMMenuID id = nullptr;
    std::string name;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    bool hasHandler = false;
    std::vector<MenuItemView> items;
};

struct CommandHandlerView {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    bool before = false;
    XPLMCommandCallback_f handler = nullptr;
    void* refcon = nullptr;
};

struct CommandView {
    XPLMCommandRef ref = nullptr;
    std::string name;
    std::string description;
    std::vector<CommandHandlerView> handlers;  // in calling order
    int reachedSimulator = 0;  // phases that no before-handler consumed
};

struct WindowView {
    XPLMWindowID id = nullptr;
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    int left = 0, top = 0, right = 0, bottom = 0;  // global boxels, origin bottom-left
    int osLeft = 0, osTop = 0, osRight = 0, osBottom = 0;  // popped-out geometry
    int vrWidth = 0, vrHeight = 0;
    bool visible = false;
    XPLMWindowPositioningMode positioningMode = xplm_WindowPositionFree;
    int monitor = -1;
    bool poppedOut = false;
    bool inVR = false;
    std::string title;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    XPLMWindowDecoration decoration = xplm_WindowDecorationNone;
    XPLMWindowLayer layer = xplm_WindowLayerFloatingWindows;
    bool hasKeyboardFocus = false;
};

struct FlightLoopView {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    XPLMFlightLoop_f callback = nullptr;
    void* refcon = nullptr;
    bool legacy = false;  // registered with XPLMRegisterFlightLoopCallback
    bool live = false;    // neither unregistered nor destroyed (nor dropped at unload)
    double registeredAt = 0.0;          // simulated seconds since reset
    std::optional<double> firstCallAt;  // simulated seconds of its first call
    int calls = 0;
    double callSeconds = 0;  // real time spent in its callback over all calls (benchmarks)
    int removalOrder = -1;  // 0 for the first loop removed since reset, then 1, ...; -1 while live
};

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

struct GraphicsState {
    int fog = 0, textureUnits = 0, lighting = 0, alphaTesting = 0, alphaBlending = 0,
        depthTesting = 0, depthWriting = 0;
};

class Host {
public:
    static Host& instance();

    // Back to a fresh simulator: every plug-in is disabled, stopped and unloaded,
    // every registration, dataref, menu, command and window is dropped, the
    // simulator's own datarefs are defined again, the clock starts at zero, the
    // log and the check lists are emptied, and the calling thread becomes the
    // main thread. The working folder is left where it is.
    void reset();

    // ---- The simulator's folder -------------------------------------------
    // Creates the folder with Output/preferences and Resources/plugins and the
    // simulator's font (linked from the system's DejaVu Sans when missing),
    // changes the process's working folder into it (the plug-in's paths are
    // relative to it) and starts a fresh Log.txt there.
    void setSimRoot(const std::string& folder);
    // A new empty folder under the system's temporary folder, made the
    // simulator's folder; removed by the next reset() or at exit.
    std::string makeTemporarySimRoot();
    std::string simRoot() const;  // absolute; empty until set

    // ---- Plug-ins -----------------------------------------------------------
    // dlopen (RTLD_NOW | RTLD_LOCAL) and resolve the five entry points; throws
    // std::runtime_error when the file cannot be loaded or lacks one.
    Plugin loadPlugin(const std::string& path);
    // Registers code of this process as a plug-in. It becomes the plug-in that
    // XPLMGetMyID reports for SDK calls made outside any callback.
    Plugin addInProcessPlugin(const InProcessPlugin& plugin);
    // Runs fn as if the given plug-in's code were running (XPLMGetMyID, owner of
    // whatever fn registers).
    void runAs(Plugin plugin, const std::function<void()>& fn);
    std::vector<Plugin> plugins() const;  // loaded, in load order
    std::optional<Plugin> findPlugin(const std::string& signature) const;
    // A message from the simulator (sender 0) to every enabled plug-in, e.g.
    // XPLM_MSG_PLANE_LOADED with param 0 for the user's aircraft.
    void sendSimMessage(int message, void* param = nullptr);

    // ---- Time ----------------------------------------------------------------
    // One frame: the clock advances by the frame duration, the time datarefs
    // follow, held commands get their continue phase, flight loops due before
    // the flight model run, then the frame hooks (a scenario's flight model),
    // then the loops due after the flight model (legacy loops among them).
    void setFrameDuration(double seconds);  // default 0.02 s (50 frames per second)
    double frameDuration() const;
    void runFrames(int count);
    void runFor(double seconds);  // whole frames until at least that much time passed
    double elapsedSeconds() const;  // simulated time since reset
    int cycleNumber() const;        // frames run since reset
    // Simulated UTC = start instant + simulated time. Default start:
    // 2024-06-01T12:00:00Z. The plug-in's UTC clock (SimHostUtcMicroseconds) reads it.
    void setUtcStart(std::int64_t microsecondsSinceEpoch);
    std::int64_t utcMicroseconds() const;
    // sim/time/total_flight_time_sec counts from zero again (a new flight).
    void resetFlightTime();
    int addFrameHook(std::function<void()> hook);  // returns an id for removeFrameHook
    void removeFrameHook(int id);
    // Real time the last complete frame spent inside plug-ins' code (every
    // callback, draws included; calls nested in a callback count once), for
    // benchmarks. Work between frames is not counted.
    double lastFrameCallbackSeconds() const;
    // Whether the operating system gave the main thread's processor to
    // another thread during the last complete frame (on a busy machine the
    // time it took then counts in the frame's real time).
    bool lastFramePreempted() const;

    // ---- Datarefs ------------------------------------------------------------
    // A host-owned dataref. types is the SDK mask (xplmType_Float | xplmType_Double
    // for a float the simulator also offers as double); size is the element count
    // of an array or the byte count of data. Redefining a name replaces its type
    // and zeroes its value but keeps its handle.
    void defineDataRef(const std::string& name, int types, bool writable = false, int size = 0);
    bool hasDataRef(const std::string& name) const;  // as XPLMFindDataRef would answer
    XPLMDataRef dataRef(const std::string& name) const;  // XPLMFindDataRef, or nullptr
    // How often plug-ins called XPLMFindDataRef since reset (the lookups a
    // frame pays for); the host's own reads above do not count.
    std::uint64_t dataRefLookups() const;
    int dataRefTypes(const std::string& name) const;
    // Setters for host-owned and shared datarefs (writability does not apply to
    // the simulator itself); throw std::out_of_range for an unknown name and
    // std::logic_error for a dataref a plug-in publishes through accessors.
    void set(const std::string& name, double value);          // scalars
    void set(const std::string& name, int index, double value);  // one array element
    void set(const std::string& name, const std::vector<float>& values);
    void set(const std::string& name, const std::vector<int>& values);
    void setText(const std::string& name, const std::string& text);  // zero-padded to the size
    void setBytes(const std::string& name, const std::vector<unsigned char>& bytes);
    // Readers go through the SDK's get calls (a published dataref is read
    // through its plug-in's callbacks) and throw std::out_of_range for an unknown name.
    double get(const std::string& name) const;  // the widest scalar type offered
    std::vector<float> getFloats(const std::string& name) const;
    std::vector<int> getInts(const std::string& name) const;
    std::vector<unsigned char> getBytes(const std::string& name) const;
    std::string getText(const std::string& name) const;  // bytes up to the first zero

    // ---- Flight loops ------------------------------------------------------------
    // Every loop registered or created since reset, removed ones included, in
    // registration order.
    std::vector<FlightLoopView> flightLoops() const;

    // ---- Commands --------------------------------------------------------------
    std::optional<CommandView> command(const std::string& name) const;
    std::vector<CommandView> commands() const;
    // Run a command as a key binding would; throw std::out_of_range for an unknown name.
    void commandOnce(const std::string& name);
    void commandBegin(const std::string& name);  // continue phases follow every frame
    void commandEnd(const std::string& name);

    // ---- Menus -------------------------------------------------------------------
    // A path starts at "Plugins", "Aircraft" or a top-level menu's name and
    // follows item names into submenus: {"Plugins", "Glideward", "Active check height"}.
    std::optional<MenuView> menu(const std::vector<std::string>& path) const;
    MenuView pluginsMenu() const;
    // Clicks the item the path ends with: an item with a command runs the
    // command once, any other calls its menu's handler with the menu and item
    // references. False when there is no such item or it is a separator, a
    // submenu holder or disabled.
    bool clickMenuItem(const std::vector<std::string>& path);
    bool clickMenuItem(XPLMMenuID menu, int index);

    // ---- Windows -------------------------------------------------------------------
    // The screen is an offscreen OpenGL context (Mesa, software rendering), one
    // pixel per boxel, origin bottom-left; built at the first graphics call.
    void setScreenSize(int width, int height);  // default 1920 x 1080
    std::vector<WindowView> windows() const;     // live windows in creation order
    std::optional<WindowView> window(XPLMWindowID id) const;
    // Every frame, while any window is visible, calls each visible window's draw
    // callback (lowest layer first, the front window of a layer last) with the
    // screen's context current and every GL call executed, but with the
    // primitives discarded: no pixels change. drawWindows() runs one such pass
    // that clears the screen and draws the pixels.
    void drawWindows();
    // The screen as the last drawWindows() left it: one pixel, or a PNG file of
    // the whole screen or of one window's rectangle (false when nothing is written).
    Pixel pixel(int x, int y) const;
    bool writeScreenPng(const std::string& path) const;
    bool writeWindowPng(XPLMWindowID id, const std::string& path) const;

    // Input as the simulator delivers it, straight to one window's callbacks;
    // the return values are the callbacks'.
    int mouseClick(XPLMWindowID id, int x, int y, XPLMMouseStatus status, bool rightButton = false);
    int mouseWheel(XPLMWindowID id, int x, int y, int wheel, int clicks);
    XPLMCursorStatus cursor(XPLMWindowID id, int x, int y);
    // A key to the window holding the keyboard focus; false when none does.
    bool keyPress(char key, XPLMKeyFlags flags, char virtualKey);
    void setMouseLocation(int x, int y);  // what XPLMGetMouseLocationGlobal reports

    // Input at a screen position, as a pilot gives it. The window under the
    // mouse is the front-most visible one on the screen whose rectangle holds
    // the point; every frame its cursor callback hears where the mouse is.
    // Each returns the window that took the event (nullptr: none).
    XPLMWindowID windowAt(int x, int y) const;
    XPLMWindowID moveMouse(int x, int y);
    // A press brings its window to the front and captures the mouse: drags and
    // the release go to that window wherever they happen.
    XPLMWindowID mouseDown(int x, int y, bool rightButton = false);
    void mouseDrag(int x, int y);
    void mouseUp(int x, int y);
    // Move, frame, press, frame, release, frame: a click a window's interface sees.
    XPLMWindowID click(int x, int y, bool rightButton = false);
    // Move, frame, press and release with no frame between (a touchpad tap at
    // a low frame rate), frame.
    XPLMWindowID tap(int x, int y, bool rightButton = false);
    XPLMWindowID scrollWheel(int x, int y, int clicks, int wheel = 0);
    // Key down, frame, key up, frame, to the focused window; false when no
    // window holds the keyboard focus.
    bool typeKey(char key, char virtualKey, XPLMKeyFlags modifiers = 0);
    // typeKey for each character (letters and digits with their virtual keys).
    bool typeText(const std::string& text);
    GraphicsState graphicsState() const;  // the last XPLMSetGraphicsState

    // ---- What the plug-ins did ---------------------------------------------------------
    std::vector<std::string> debugStrings() const;  // every XPLMDebugString, in order
    // Those from the `first`-th on (0-based): a benchmark's frame hook reads the new ones.
    std::vector<std::string> debugStringsFrom(std::size_t first) const;
    std::vector<std::string> logLines() const;      // the same text split into lines
    bool logContains(const std::string& text) const;
    void clearLog();
    // SDK calls (function names) made off the main thread; each was refused
    // (did nothing, returned zero). End-to-end tests expect none.
    std::vector<std::string> offMainThreadCalls() const;
    void clearOffMainThreadCalls();
    // Plug-in faults the host noticed: exceptions out of a callback or entry
    // point, identity buffers overrun, a refused start that left registrations,
    // a library that stayed loaded after unload. End-to-end tests expect none.
    std::vector<std::string> faults() const;
    void clearFaults();

private:
    Host() = default;
};

}  // namespace simhost
