// Mouse and keyboard input for the windows: straight to one window's callbacks
// as the simulator delivers them, or at a screen position as a pilot gives it
// (the window under the mouse, the press that captures the drag, a frame
// between events so that a window's interface sees each one).
#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/WindowState.h"

namespace simhost {

using detail::findWindow;

// Hands one mouse event straight to a window's click or right-click callback, with no hit test and
// no capture. Returns 0 for an unknown or destroyed window, or one without that callback.
// Otherwise returns what callPlugin yields for the callback, with 0 given as its default.
int Host::mouseClick(XPLMWindowID id, int x, int y, XPLMMouseStatus status, bool rightButton) {
    const detail::Window* w = findWindow(id);
    if (!w) return 0;
    auto click = rightButton ? w->params.handleRightClickFunc : w->params.handleMouseClickFunc;
    if (!click) return 0;
    void* refcon = w->params.refcon;
    return detail::callPlugin(w->owner, "window mouse handler", 0, [&] { return click(id, x, y, status, refcon); });
}

// As mouseClick, for the wheel callback. wheel names the axis and clicks the amount; note that the
// order here is wheel then clicks.
int Host::mouseWheel(XPLMWindowID id, int x, int y, int wheel, int clicks) {
    const detail::Window* w = findWindow(id);
    if (!w || !w->params.handleMouseWheelFunc) return 0;
    auto handler = w->params.handleMouseWheelFunc;
    void* refcon = w->params.refcon;
    return detail::callPlugin(w->owner, "window wheel handler", 0,
                              [&] { return handler(id, x, y, wheel, clicks, refcon); });
}

// xplm_CursorDefault when the window is unknown or has no cursor callback.
XPLMCursorStatus Host::cursor(XPLMWindowID id, int x, int y) {
    const detail::Window* w = findWindow(id);
    if (!w || !w->params.handleCursorFunc) return xplm_CursorDefault;
    auto handler = w->params.handleCursorFunc;
    void* refcon = w->params.refcon;
    return detail::callPlugin<XPLMCursorStatus>(w->owner, "window cursor handler", xplm_CursorDefault,
                                                [&] { return handler(id, x, y, refcon); });
}

// Goes to the window with the keyboard focus, not to a chosen one. Returns false only when no live
// window has the focus. It still returns true when the focused window has no key callback, so the
// key counts as taken. The trailing 0 says the window is not losing the focus; setFocus passes 1
// for that.
bool Host::keyPress(char key, XPLMKeyFlags flags, char virtualKey) {
    const XPLMWindowID id = detail::state().focus;
    const detail::Window* w = findWindow(id);
    if (!w) return false;
    if (auto handler = w->params.handleKeyFunc) {
        void* refcon = w->params.refcon;
        detail::callPluginVoid(w->owner, "window key handler", [&] { handler(id, key, flags, virtualKey, refcon, 0); });
    }
    return true;
}

// Only records the position; no callback runs.
void Host::setMouseLocation(int x, int y) {
    detail::state().mouseX = x;
    detail::state().mouseY = y;
}

XPLMWindowID Host::windowAt(int x, int y) const { return detail::windowAt(x, y); }

// Records the position, hit-tests it and asks the window found, if any, for its cursor.
XPLMWindowID Host::moveMouse(int x, int y) {
    setMouseLocation(x, y);
    const XPLMWindowID id = detail::windowAt(x, y);
    if (id) cursor(id, x, y);
    return id;
}

// The capture is set even to nullptr, so a press on empty screen clears an earlier capture and
// later drags go nowhere.
XPLMWindowID Host::mouseDown(int x, int y, bool rightButton) {
    detail::Windows& s = detail::state();
    setMouseLocation(x, y);
    const XPLMWindowID id = detail::windowAt(x, y);
    s.mouseCapture = id;
    s.captureIsRightButton = rightButton;
    if (!id) return nullptr;
    // A click brings its window to the front of its layer, as in the simulator.
    detail::bringToFront(id);
    mouseClick(id, x, y, xplm_MouseDown, rightButton);
    return id;
}

// Goes to the captured window with the press's button, even after the mouse has left it.
void Host::mouseDrag(int x, int y) {
    detail::Windows& s = detail::state();
    setMouseLocation(x, y);
    if (s.mouseCapture) mouseClick(s.mouseCapture, x, y, xplm_MouseDrag, s.captureIsRightButton);
}

// The capture is cleared before the callback runs, so the release goes out once.
// captureIsRightButton is not reset, so it still holds the press's button.
void Host::mouseUp(int x, int y) {
    detail::Windows& s = detail::state();
    setMouseLocation(x, y);
    const XPLMWindowID id = s.mouseCapture;
    s.mouseCapture = nullptr;
    if (id) mouseClick(id, x, y, xplm_MouseUp, s.captureIsRightButton);
}

// Runs a frame after each of move, press and release, so that a window's per-frame drawing sees
// each state.
XPLMWindowID Host::click(int x, int y, bool rightButton) {
    moveMouse(x, y);
    runFrames(1);
    const XPLMWindowID id = mouseDown(x, y, rightButton);
    runFrames(1);
    mouseUp(x, y);
    runFrames(1);
    return id;
}

// Unlike click, no frame runs between press and release, so both land before the window draws
// again.
XPLMWindowID Host::tap(int x, int y, bool rightButton) {
    moveMouse(x, y);
    runFrames(1);
    const XPLMWindowID id = mouseDown(x, y, rightButton);
    mouseUp(x, y);
    runFrames(1);
    return id;
}

// Takes clicks before wheel, the reverse of mouseWheel. There is no capture, so only the window
// under the point hears it.
XPLMWindowID Host::scrollWheel(int x, int y, int clicks, int wheel) {
    setMouseLocation(x, y);
    const XPLMWindowID id = detail::windowAt(x, y);
    if (id) mouseWheel(id, x, y, wheel, clicks);
    runFrames(1);
    return id;
}

// Press then release, with a frame after each. When no window has the focus it returns false and
// sends no release. The release's result is ignored.
bool Host::typeKey(char key, char virtualKey, XPLMKeyFlags modifiers) {
    if (!keyPress(key, modifiers | xplm_DownFlag, virtualKey)) return false;
    runFrames(1);
    keyPress(key, modifiers | xplm_UpFlag, virtualKey);
    runFrames(1);
    return true;
}

// Worked mapping: 'q' gives virtual key 'Q' without shift; 'Q' gives 'Q' with xplm_ShiftFlag; '7'
// and ' ' map to themselves; '.' gets virtual key 0. It stops at the first character that finds no
// focused window, after typing the ones before it.
bool Host::typeText(const std::string& text) {
    for (char c : text) {
        // The virtual key of a letter or digit is its upper-case character.
        const bool letter = c >= 'a' && c <= 'z';
        const bool keyed = letter || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        const char virtualKey = letter ? static_cast<char>(c - 'a' + 'A') : keyed ? c : 0;
        const XPLMKeyFlags shift = c >= 'A' && c <= 'Z' ? xplm_ShiftFlag : 0;
        if (!typeKey(c, virtualKey, shift)) return false;
    }
    return true;
}

}  // namespace simhost
