// Drawing the windows into the host's screen, and reading the screen back:
// pixels and PNG files of the screen or of one window. Every frame calls the
// visible windows' draw callbacks with every primitive discarded (software
// rasterising would cost a frame a millisecond and more); drawWindows() draws
// the pixels that tests and pictures read.
#include <algorithm>

#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/Screen.h"
#include "simhost/WindowState.h"

namespace simhost {
namespace detail {
namespace {

bool onScreen(const Window& w) { return w.state.visible && !w.state.poppedOut && !w.state.inVR; }

bool contains(const WindowView& v, int x, int y) {
    return v.left <= x && x <= v.right && v.bottom <= y && y <= v.top;
}

bool anyVisible() {
    bool visible = false;
    state().windows.forEach([&](void*, const Window& w) { visible = visible || (w.live && w.state.visible); });
    return visible;
}

void callCursorOfWindowUnderMouse() {
    const Windows& s = state();
    const XPLMWindowID id = windowAt(s.mouseX, s.mouseY);
    const Window* w = findWindow(id);
    if (!w || !w->params.handleCursorFunc) return;
    auto handler = w->params.handleCursorFunc;
    void* refcon = w->params.refcon;
    const int x = s.mouseX, y = s.mouseY;
    callPlugin<XPLMCursorStatus>(w->owner, "window cursor handler", xplm_CursorDefault,
                                 [&] { return handler(id, x, y, refcon); });
}

}  // namespace

std::vector<XPLMWindowID> drawingOrder() {
    std::vector<XPLMWindowID> order = state().frontOrder;
    std::stable_sort(order.begin(), order.end(), [](XPLMWindowID a, XPLMWindowID b) {
        return findWindow(a)->state.layer < findWindow(b)->state.layer;
    });
    return order;
}

XPLMWindowID windowAt(int x, int y) {
    const std::vector<XPLMWindowID> order = drawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Window* w = findWindow(*it);
        if (onScreen(*w) && contains(w->state, x, y)) return *it;
    }
    return nullptr;
}

void drawPass(bool rasterise) {
    const Windows& s = state();
    // Without a screen the callbacks still run: a plug-in's drawing code may
    // keep state of its own.
    beginScreenPass(s.screenWidth, s.screenHeight, rasterise);
    for (XPLMWindowID id : drawingOrder()) {
        const Window* w = findWindow(id);  // an earlier callback may have closed it
        if (!w || !w->state.visible || !w->params.drawWindowFunc) continue;
        auto draw = w->params.drawWindowFunc;
        void* refcon = w->params.refcon;
        callPluginVoid(w->owner, "window draw callback", [&] { draw(id, refcon); });
    }
}

void drawFrame() {
    callCursorOfWindowUnderMouse();
    if (anyVisible()) drawPass(false);
}

}  // namespace detail

using detail::findWindow;

void Host::drawWindows() { detail::drawPass(true); }

Pixel Host::pixel(int x, int y) const {
    const detail::ScreenImage image = detail::readScreen(x, y, 1, 1);
    if (image.rgba.size() < 4) return Pixel{};
    return Pixel{image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]};
}

bool Host::writeScreenPng(const std::string& path) const {
    const detail::Windows& s = detail::state();
    return detail::writePng(detail::readScreen(0, 0, s.screenWidth, s.screenHeight), path);
}

bool Host::writeWindowPng(XPLMWindowID id, const std::string& path) const {
    const detail::Window* w = findWindow(id);
    if (!w) return false;
    const WindowView& v = w->state;
    return detail::writePng(detail::readScreen(v.left, v.bottom, v.right - v.left, v.top - v.bottom), path);
}

}  // namespace simhost
