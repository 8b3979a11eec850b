// ImgWindow: the simulator's mouse, wheel and key callbacks, and moving and
// resizing self-decorated windows by dragging.
#include "core/Guard.h"
#include "ui/ImgWindow.h"

namespace {

// Index into io.MouseDown, pressUnseen and releaseQueued; the left button is 0.
constexpr int kRightButton = 1;

}  // namespace

void ImgWindow::setMousePosition(int x, int y) {
    // Global simulator coordinates become interface coordinates against the last known rectangle.
    const windowgeometry::Point p = windowgeometry::translateToImguiSpace(rect(), x, y);
    ImGui::GetIO().MousePos = ImVec2(p.x, p.y);
}

XPLMCursorStatus ImgWindow::HandleCursorFuncCB(XPLMWindowID, int x, int y, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        auto* window = static_cast<ImgWindow*>(refcon);
        // Callbacks arrive outside the draw callback, so the context must be set before io is
        // touched.
        ImGui::SetCurrentContext(window->imguiContext);
        window->setMousePosition(x, y);
    });
    // The window picks no cursor of its own; the simulator's default is used.
    return xplm_CursorDefault;
}

int ImgWindow::HandleMouseWheelFuncCB(XPLMWindowID, int x, int y, int wheel, int clicks, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        auto* window = static_cast<ImgWindow*>(refcon);
        ImGui::SetCurrentContext(window->imguiContext);
        window->setMousePosition(x, y);
        ImGuiIO& io = ImGui::GetIO();
        // wheel 0 is vertical and 1 horizontal; clicks add up until the next frame reads them.
        if (wheel == 0) io.MouseWheel += static_cast<float>(clicks);
        if (wheel == 1) io.MouseWheelH += static_cast<float>(clicks);
    });
    return 1;
}

int ImgWindow::HandleMouseClickCB(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__,
                [&] { static_cast<ImgWindow*>(refcon)->HandleMouseClickGeneric(x, y, status, 0); });
    return 1;
}

int ImgWindow::HandleRightClickFuncCB(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__,
                [&] { static_cast<ImgWindow*>(refcon)->HandleMouseClickGeneric(x, y, status, kRightButton); });
    return 1;
}

void ImgWindow::HandleKeyFuncCB(XPLMWindowID, char key, XPLMKeyFlags flags, char vkey, void* refcon,
                                int losingFocus) {
    // Every event, the lost focus included, waits for the next frames: one a frame.
    gw::guarded(__PRETTY_FUNCTION__, [&] {
        auto* window = static_cast<ImgWindow*>(refcon);
        // Keys arrive whether or not the interface wants them; updateImgui drops the unwanted ones
        // one frame at a time.
        window->keyQueue.push(KeyPress{key, flags, vkey});
        // A loss the window causes itself through releaseKeyboard sets releasingKeyboard and is
        // not counted.
        if (losingFocus && !window->releasingKeyboard) window->keyboardLost = true;
    });
}

int ImgWindow::HandleMouseClickGeneric(int x, int y, XPLMMouseStatus status, int button) {
    ImGui::SetCurrentContext(imguiContext);
    setMousePosition(x, y);
    ImGuiIO& io = ImGui::GetIO();
    // The framework never moves a window that the simulator places: popped
    // out or in VR; the right button never drags.
    const bool framed = button != kRightButton && !XPLMWindowIsPoppedOut(windowId) && !XPLMWindowIsInVR(windowId);
    switch (status) {
        case xplm_MouseDown: {
            io.MouseDown[button] = true;
            pressUnseen[button] = true;
            // A new press cancels a release still queued from the last tap, and any drag state.
            releaseQueued[button] = false;
            moving = false;
            resizing = windowgeometry::Edges{};
            // Outside the window the interface has no position (negative).
            if (!framed || io.MousePos.x < 0 || io.MousePos.y < 0) break;
            const int ix = static_cast<int>(io.MousePos.x);
            const int iy = static_cast<int>(io.MousePos.y);
            // The drag area wins over the resize edges, so a press at an edge inside it moves the
            // window.
            if (IsInsideWindowDragArea(ix, iy)) {
                moving = true;
            } else if (resizable) {
                resizing = windowgeometry::resizeEdgesAt(ix, iy, right - left, top - bottom);
            }
            if (moving || resizing.any()) {
                // Stored in global coordinates, as dragTo compares them with the global drag
                // positions.
                lastMouseX = x;
                lastMouseY = y;
            }
            break;
        }
        case xplm_MouseDrag:
            io.MouseDown[button] = true;
            // dragTo does nothing unless the press started a move or a resize.
            if (framed) dragTo(x, y);
            break;
        case xplm_MouseUp:
            // A press and its release within one frame (a tap at a low frame
            // rate): the next frame sees the press, the one after the release.
            if (pressUnseen[button])
                releaseQueued[button] = true;
            else
                io.MouseDown[button] = false;
            moving = false;
            resizing = windowgeometry::Edges{};
            // -1 marks that no drag is in progress.
            lastMouseX = -1;
            lastMouseY = -1;
            break;
        default:
            break;
    }
    return 1;
}

void ImgWindow::dragTo(int x, int y) {
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    // An event without movement sets no geometry.
    if (dx == 0 && dy == 0) return;
    WndRect next;
    if (moving) {
        next = windowgeometry::moved(rect(), dx, dy);
    } else if (resizing.any()) {
        next = windowgeometry::resized(rect(), resizing, dx, dy,
                                       windowgeometry::SizeLimits{minWidth, minHeight, maxWidth, maxHeight});
    } else {
        return;
    }
    // The fields take the new rectangle at once, so rect() for the next drag event sees it before
    // a frame reads the geometry back.
    left = next.left;
    top = next.top;
    right = next.right;
    bottom = next.bottom;
    XPLMSetWindowGeometry(windowId, left, top, right, bottom);
    // A resize at the left or top edge shifts the interface origin, so the pointer's interface
    // position is worked out again.
    setMousePosition(x, y);
    lastMouseX = x;
    // Deltas count from the last drag event: last 100, now 105 gives dx 5; the next event at 108
    // gives 3.
    lastMouseY = y;
}
