// The host's windows as its window files share them: per-window state, the
// front order, keyboard focus, the screen and the mouse. Internal to simhost/.
#pragma once
#include <vector>

#include "XPLMDisplay.h"
#include "simhost/Handles.h"
#include "simhost/Host.h"

namespace simhost::detail {

struct Window {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    XPLMCreateWindow_t params{};  // callbacks, refcon, decoration and layer
    WindowView state;
    bool live = true;
};

struct Windows {
    HandleTable<Window> windows;
    std::vector<XPLMWindowID> frontOrder;  // back to front
    XPLMWindowID focus = nullptr;
    int screenWidth = 1920;
    int screenHeight = 1080;
    int mouseX = 0;
    int mouseY = 0;
    // The window that took the last mouse press: drags and the release go to
    // it, wherever the mouse is by then.
    XPLMWindowID mouseCapture = nullptr;
    bool captureIsRightButton = false;
};

Windows& state();
Window* findWindow(XPLMWindowID id);  // live windows only
WindowView view(XPLMWindowID id, const Window& window);

void bringToFront(XPLMWindowID id);  // the front of its layer

// Live windows in drawing order: lowest layer first, the front window of a
// layer last.
std::vector<XPLMWindowID> drawingOrder();

// The front-most visible window on the screen (not popped out, not in VR)
// whose rectangle holds the point (edges included); nullptr when none.
XPLMWindowID windowAt(int x, int y);

// Calls every visible window's draw callback, in drawing order, in a pass
// that rasterises or one that discards its primitives.
void drawPass(bool rasterise);

// Every frame: the cursor callback of the window under the mouse, then, when
// any window is visible, a pass that discards its primitives.
void drawFrame();

}  // namespace simhost::detail
