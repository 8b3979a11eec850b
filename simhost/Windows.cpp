// Simulator windows: the SDK's window calls over per-window state (geometry,
// visibility, positioning mode, title, limits, VR and pop-out), keyboard focus,
// the front order and the screen. Drawing is in WindowDrawing.cpp, input in
// WindowInput.cpp.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <stdexcept>

#include "XPLMDisplay.h"
#include "simhost/Context.h"
#include "simhost/DataRefs.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"
#include "simhost/Screen.h"
#include "simhost/WindowState.h"

namespace simhost {
namespace detail {
namespace {

// True only when the dataref exists, is live, is not accessor-backed and its stored scalar is
// nonzero. An accessor registration therefore always reads as VR off.
bool vrEnabled() {
    const DataRefEntry* vr = findEntry(std::string("sim/graphics/VR/enabled"));
    return vr && vr->live && vr->kind != DataRefKind::Accessor && vr->scalar != 0;
}

// The 2D view the simulator draws windows in: one boxel per pixel.
void updateViewDataRefs() {
    const Windows& s = state();
    // Viewport origin 0,0 with the screen's size, e.g. {0, 0, 1920, 1080} by default.
    setSimulatorInts("sim/graphics/view/viewport", {0, 0, s.screenWidth, s.screenHeight});
    // The identity, written column-major; the projection comes from screenProjection for the same
    // size.
    setSimulatorFloats("sim/graphics/view/modelview_matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const std::array<float, 16> projection = screenProjection(s.screenWidth, s.screenHeight);
    setSimulatorFloats("sim/graphics/view/projection_matrix", {projection.begin(), projection.end()});
}

// The new focus is stored before the callback runs, so XPLMHasKeyboardFocus already reports it to
// the losing window. Giving the focus to the window that has it calls nothing. A null or destroyed
// old window gets no call.
void setFocus(XPLMWindowID id) {
    Windows& s = state();
    const XPLMWindowID old = s.focus;
    s.focus = id;
    if (old == id) return;
    // The window that loses the focus hears of it through its key callback.
    if (Window* losing = findWindow(old); losing && losing->params.handleKeyFunc) {
        auto key = losing->params.handleKeyFunc;
        void* refcon = losing->params.refcon;
        // Key, flags and virtual key are all 0; the trailing 1 marks the call as a loss of focus.
        callPluginVoid(losing->owner, "window key handler", [&] { key(old, 0, 0, 0, refcon, 1); });
    }
}

// Clears every reference the shared state holds to a window being removed: focus, capture and
// front order. Unlike setFocus, it calls no key callback. The table entry stays, and callers mark
// it not live.
void forget(XPLMWindowID id) {
    Windows& s = state();
    if (s.focus == id) s.focus = nullptr;
    if (s.mouseCapture == id) s.mouseCapture = nullptr;
    s.frontOrder.erase(std::remove(s.frontOrder.begin(), s.frontOrder.end(), id), s.frontOrder.end());
}

}  // namespace

// Allocated once and never deleted, so it stays usable during static destruction.
Windows& state() {
    static Windows* instance = new Windows;
    return *instance;
}

// The table keeps destroyed windows with live false; this filters them out, so every caller sees
// only live windows.
Window* findWindow(XPLMWindowID id) {
    Window* window = state().windows.find(id);
    return window && window->live ? window : nullptr;
}

// Moves the id to the back-to-front end of frontOrder, or appends it if absent. Layers are not
// kept here: drawingOrder's stable sort by layer makes the last window of each layer its front
// one.
void bringToFront(XPLMWindowID id) {
    auto& order = state().frontOrder;
    order.erase(std::remove(order.begin(), order.end(), id), order.end());
    order.push_back(id);
}

// A snapshot: the stored state plus id, owner and the focus flag, taken at the time of the call.
WindowView view(XPLMWindowID id, const Window& window) {
    WindowView v = window.state;
    v.id = id;
    v.owner = window.owner;
    v.hasKeyboardFocus = state().focus == id;
    return v;
}

// Replaces all window state with defaults: 1920 by 1080, no windows, no focus, no capture, mouse
// at 0,0. No plug-in callback runs. The screen is resized and the view datarefs republished for
// the default size.
void resetWindows() {
    Windows& s = state();
    s = Windows{};
    resizeScreen(s.screenWidth, s.screenHeight);
    updateViewDataRefs();
}

// Counts only live windows.
int countWindowsOf(XPLMPluginID owner) {
    int count = 0;
    state().windows.forEach([&](void*, const Window& w) {
        if (w.live && w.owner == owner) ++count;
    });
    return count;
}

// Marks each of the owner's windows destroyed and clears its references, with no lose-focus
// callback.
void dropWindowsOf(XPLMPluginID owner) {
    state().windows.forEach([&](void* id, Window& w) {
        if (!w.live || w.owner != owner) return;
        w.live = false;
        forget(id);
    });
}

}  // namespace detail

using detail::findWindow;

// Existing windows are neither moved nor clipped to the new size. Only the screen and the view
// datarefs follow it.
void Host::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("screen size must be positive");
    detail::state().screenWidth = width;
    detail::state().screenHeight = height;
    detail::resizeScreen(width, height);
    detail::updateViewDataRefs();
}

// Live windows in table order, which need not match front order or drawing order.
std::vector<WindowView> Host::windows() const {
    std::vector<WindowView> result;
    detail::state().windows.forEach([&](void* id, const detail::Window& w) {
        if (w.live) result.push_back(detail::view(id, w));
    });
    return result;
}

std::optional<WindowView> Host::window(XPLMWindowID id) const {
    const detail::Window* w = findWindow(id);
    if (!w) return std::nullopt;
    return detail::view(id, *w);
}

}  // namespace simhost

using simhost::detail::findWindow;

namespace {

// SDK getters take a null pointer for any value the caller does not want.
void put(int* out, int value) {
    if (out) *out = value;
}

}  // namespace

// Copies only the first structSize bytes, capped at the structure's size, into zeroed params; a
// negative size copies nothing. The two newest fields get defaults unless wholly inside the copied
// bytes. For example, a structure that ends before decorateAsFloatingWindow gets round-rectangle
// decoration and the floating-window layer.
XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* inParams) {
    SIMHOST_SDK_ENTRY(nullptr);
    if (!inParams) return nullptr;
    auto window = std::make_unique<simhost::detail::Window>();
    // Older callers pass a shorter structure: read only what they sized.
    const auto size = static_cast<std::size_t>(std::max(inParams->structSize, 0));
    auto& params = window->params;
    std::copy_n(reinterpret_cast<const char*>(inParams), std::min(size, sizeof params),
                reinterpret_cast<char*>(&params));
    if (size < offsetof(XPLMCreateWindow_t, decorateAsFloatingWindow) + sizeof(int))
        params.decorateAsFloatingWindow = xplm_WindowDecorationRoundRectangle;
    if (size < offsetof(XPLMCreateWindow_t, layer) + sizeof(int)) params.layer = xplm_WindowLayerFloatingWindows;
    // The owner is whichever plug-in is current at the call; drawing and input callbacks are later
    // made on its behalf.
    window->owner = simhost::detail::currentPlugin();

    // OS geometry starts equal to the global geometry. VR size is the rectangle's extent: left
    // 100, right 400, top 500, bottom 200 gives 300 by 300. Maximum limits start unlimited.
    simhost::WindowView& s = window->state;
    s.left = params.left;
    s.top = params.top;
    s.right = params.right;
    s.bottom = params.bottom;
    s.osLeft = params.left;
    s.osTop = params.top;
    s.osRight = params.right;
    s.osBottom = params.bottom;
    s.vrWidth = params.right - params.left;
    s.vrHeight = params.top - params.bottom;
    s.visible = params.visible != 0;
    s.decoration = params.decorateAsFloatingWindow;
    s.layer = params.layer;
    s.maxWidth = INT_MAX;
    s.maxHeight = INT_MAX;

    auto& windows = simhost::detail::state();
    XPLMWindowID id = windows.windows.add(std::move(window));
    // Appending puts the new window in front of everything else in frontOrder, but it does not get
    // the focus.
    windows.frontOrder.push_back(id);
    return id;
}

// No callback runs. If this window had the focus, the focus is dropped silently.
XPLM_API void XPLMDestroyWindow(XPLMWindowID inWindowID) {
    SIMHOST_SDK_ENTRY();
    auto* w = findWindow(inWindowID);
    if (!w) return;
    w->live = false;
    simhost::detail::forget(inWindowID);
}

// The whole screen, origin bottom-left.
XPLM_API void XPLMGetScreenBoundsGlobal(int* outLeft, int* outTop, int* outRight, int* outBottom) {
    SIMHOST_SDK_ENTRY();
    const auto& s = simhost::detail::state();
    put(outLeft, 0);
    put(outTop, s.screenHeight);
    put(outRight, s.screenWidth);
    put(outBottom, 0);
}

// For an unknown window the outputs are left untouched.
XPLM_API void XPLMGetWindowGeometry(XPLMWindowID inWindowID, int* outLeft, int* outTop, int* outRight,
                                    int* outBottom) {
    SIMHOST_SDK_ENTRY();
    const auto* w = findWindow(inWindowID);
    if (!w) return;
    put(outLeft, w->state.left);
    put(outTop, w->state.top);
    put(outRight, w->state.right);
    put(outBottom, w->state.bottom);
}

// Stored as given: resizing limits are not applied, and OS geometry does not follow.
XPLM_API void XPLMSetWindowGeometry(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight, int inBottom) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) {
        w->state.left = inLeft;
        w->state.top = inTop;
        w->state.right = inRight;
        w->state.bottom = inBottom;
    }
}

XPLM_API void XPLMGetWindowGeometryOS(XPLMWindowID inWindowID, int* outLeft, int* outTop, int* outRight,
                                      int* outBottom) {
    SIMHOST_SDK_ENTRY();
    const auto* w = findWindow(inWindowID);
    if (!w) return;
    put(outLeft, w->state.osLeft);
    put(outTop, w->state.osTop);
    put(outRight, w->state.osRight);
    put(outBottom, w->state.osBottom);
}

XPLM_API void XPLMSetWindowGeometryOS(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                      int inBottom) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) {
        w->state.osLeft = inLeft;
        w->state.osTop = inTop;
        w->state.osRight = inRight;
        w->state.osBottom = inBottom;
    }
}

// The VR size is independent of the global rectangle after creation.
XPLM_API void XPLMGetWindowGeometryVR(XPLMWindowID inWindowID, int* outWidthBoxels, int* outHeightBoxels) {
    SIMHOST_SDK_ENTRY();
    const auto* w = findWindow(inWindowID);
    if (!w) return;
    put(outWidthBoxels, w->state.vrWidth);
    put(outHeightBoxels, w->state.vrHeight);
}

XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID inWindowID, int widthBoxels, int heightBoxels) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) {
        w->state.vrWidth = widthBoxels;
        w->state.vrHeight = heightBoxels;
    }
}

XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID inWindowID) {
    SIMHOST_SDK_ENTRY(0);
    const auto* w = findWindow(inWindowID);
    return w && w->state.visible ? 1 : 0;
}

// Hiding a window leaves its focus and capture in place.
XPLM_API void XPLMSetWindowIsVisible(XPLMWindowID inWindowID, int inIsVisible) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) w->state.visible = inIsVisible != 0;
}

XPLM_API int XPLMWindowIsPoppedOut(XPLMWindowID inWindowID) {
    SIMHOST_SDK_ENTRY(0);
    const auto* w = findWindow(inWindowID);
    return w && w->state.poppedOut ? 1 : 0;
}

XPLM_API int XPLMWindowIsInVR(XPLMWindowID inWindowID) {
    SIMHOST_SDK_ENTRY(0);
    const auto* w = findWindow(inWindowID);
    return w && w->state.inVR ? 1 : 0;
}

// Only stored; XPLMSetWindowGeometry does not enforce them.
XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID inWindowID, int inMinWidthBoxels, int inMinHeightBoxels,
                                          int inMaxWidthBoxels, int inMaxHeightBoxels) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) {
        w->state.minWidth = inMinWidthBoxels;
        w->state.minHeight = inMinHeightBoxels;
        w->state.maxWidth = inMaxWidthBoxels;
        w->state.maxHeight = inMaxHeightBoxels;
    }
}

// Any mode other than pop-out or VR clears both flags, and the monitor index is only stored.
// Centring example on 1920 by 1080 with a 300 by 200 window: left 810, right 1110, bottom 440, top
// 640; odd differences round toward zero. Modes not named below keep the window's rectangle.
XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID inWindowID, XPLMWindowPositioningMode inPositioningMode,
                                           int inMonitorIndex) {
    SIMHOST_SDK_ENTRY();
    auto* w = findWindow(inWindowID);
    if (!w) return;
    auto& s = w->state;
    const auto& screen = simhost::detail::state();
    s.positioningMode = inPositioningMode;
    s.monitor = inMonitorIndex;
    s.poppedOut = inPositioningMode == xplm_WindowPopOut;
    // The simulator only sends windows into VR while a headset is in use.
    s.inVR = inPositioningMode == xplm_WindowVR && simhost::detail::vrEnabled();
    if (inPositioningMode == xplm_WindowCenterOnMonitor) {
        const int width = s.right - s.left;
        const int height = s.top - s.bottom;
        s.left = (screen.screenWidth - width) / 2;
        s.right = s.left + width;
        s.bottom = (screen.screenHeight - height) / 2;
        s.top = s.bottom + height;
    } else if (inPositioningMode == xplm_WindowFullScreenOnMonitor ||
               inPositioningMode == xplm_WindowFullScreenOnAllMonitors) {
        s.left = 0;
        s.bottom = 0;
        s.right = screen.screenWidth;
        s.top = screen.screenHeight;
    }
}

// A null title becomes empty.
XPLM_API void XPLMSetWindowTitle(XPLMWindowID inWindowID, const char* inWindowTitleUTF8) {
    SIMHOST_SDK_ENTRY();
    if (auto* w = findWindow(inWindowID)) w->state.title = inWindowTitleUTF8 ? inWindowTitleUTF8 : "";
}

// Goes through setFocus, so a window that loses the focus hears of it.
XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID inWindow) {
    SIMHOST_SDK_ENTRY();
    // No window (or an unknown one) gives the keyboard back to the simulator.
    simhost::detail::setFocus(findWindow(inWindow) ? inWindow : nullptr);
}

// Null always answers 0, even when the simulator holds the keyboard.
XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID inWindow) {
    SIMHOST_SDK_ENTRY(0);
    return inWindow && simhost::detail::state().focus == inWindow ? 1 : 0;
}

XPLM_API void XPLMBringWindowToFront(XPLMWindowID inWindow) {
    SIMHOST_SDK_ENTRY();
    if (findWindow(inWindow)) simhost::detail::bringToFront(inWindow);
}

// frontOrder holds only live windows, because every removal goes through forget, so findWindow
// never returns null here. Scanning from the front, the first window of the same layer decides the
// answer.
XPLM_API int XPLMIsWindowInFront(XPLMWindowID inWindow) {
    SIMHOST_SDK_ENTRY(0);
    const auto* w = findWindow(inWindow);
    if (!w) return 0;
    // In front: no later window of the same layer is in front of it.
    const auto& order = simhost::detail::state().frontOrder;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (findWindow(*it)->state.layer == w->state.layer) return *it == inWindow ? 1 : 0;
    return 0;
}

// The position last set by the Host's mouse calls; 0,0 after a reset.
XPLM_API void XPLMGetMouseLocationGlobal(int* outX, int* outY) {
    SIMHOST_SDK_ENTRY();
    put(outX, simhost::detail::state().mouseX);
    put(outY, simhost::detail::state().mouseY);
}
