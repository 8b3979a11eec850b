// ImgWindow: construction and destruction, geometry, drag area, visibility and
// the deferred deletion. Frames are in ImgWindowFrame.cpp, input in
// ImgWindowInput.cpp.
#include "ui/ImgWindow.h"

#include <GL/gl.h>

#include "XPLMGraphics.h"
#include "core/Guard.h"
#include "ui/ViewDataRefs.h"

// The atlas a new window shares, copied into fontAtlas by the constructor, which keeps it alive
// while any window holds it; when it is empty, each window builds its own context atlas and
// texture.
std::shared_ptr<ImgFontAtlas> ImgWindow::sFontAtlas;
// Windows handed over by SafeDelete, deleted in arrival order by SelfDestructCallback.
std::queue<ImgWindow*> ImgWindow::sPendingDestruction;
// Created by the first SafeDelete and reused, destroyed by DeletePendingWindows.
XPLMFlightLoopID ImgWindow::sSelfDestructHandler = nullptr;

namespace {

// Dear ImGui's legacy key map onto the SDK's virtual key codes.
void mapKeys(ImGuiIO& io) {
    const struct {
        ImGuiKey_ key;
        int vkey;
    } kKeyMap[] = {
        {ImGuiKey_Tab, XPLM_VK_TAB},         {ImGuiKey_LeftArrow, XPLM_VK_LEFT},
        {ImGuiKey_RightArrow, XPLM_VK_RIGHT}, {ImGuiKey_UpArrow, XPLM_VK_UP},
        {ImGuiKey_DownArrow, XPLM_VK_DOWN},  {ImGuiKey_PageUp, XPLM_VK_PRIOR},
        {ImGuiKey_PageDown, XPLM_VK_NEXT},   {ImGuiKey_Home, XPLM_VK_HOME},
        {ImGuiKey_End, XPLM_VK_END},         {ImGuiKey_Insert, XPLM_VK_INSERT},
        {ImGuiKey_Delete, XPLM_VK_DELETE},   {ImGuiKey_Backspace, XPLM_VK_BACK},
        {ImGuiKey_Space, XPLM_VK_SPACE},     {ImGuiKey_Enter, XPLM_VK_RETURN},
        {ImGuiKey_Escape, XPLM_VK_ESCAPE},   {ImGuiKey_KeyPadEnter, XPLM_VK_ENTER},
        {ImGuiKey_A, XPLM_VK_A},             {ImGuiKey_C, XPLM_VK_C},
        {ImGuiKey_V, XPLM_VK_V},             {ImGuiKey_X, XPLM_VK_X},
        {ImGuiKey_Y, XPLM_VK_Y},             {ImGuiKey_Z, XPLM_VK_Z},
    };
    // updateImgui sets io.KeysDown at the SDK virtual key, so this table is how Dear ImGui finds
    // each listed key in that array.
    for (const auto& entry : kKeyMap) io.KeyMap[entry.key] = entry.vkey;
}

// A texture of the window's own atlas (no shared atlas): 8-bit alpha.
int uploadOwnFontTexture(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Rasterises the added fonts (the built-in one if none) at one byte per pixel.
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    int texture = 0;
    XPLMGenerateTextureNumbers(&texture, 1);
    XPLMBindTexture2d(texture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Zero means rows are packed at the texture width; a row length left over from other drawing
    // would skew the rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    // RenderImGui binds each command's TexID as a texture number, so the number is stored as the
    // ID.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)));
    return texture;
}

}  // namespace

ImgWindow::ImgWindow(int left, int top, int right, int bottom, int decoration, int layer)
    : fontAtlas(sFontAtlas), top(top), bottom(bottom), left(left), right(right), resizable(decoration == 3) {
    // The comma runs bindTexture before the context is created, so the shared texture exists for
    // the first frame; bindTexture uploads it only once across windows.
    imguiContext = fontAtlas ? (fontAtlas->bindTexture(), ImGui::CreateContext(fontAtlas->getAtlas()))
                             : ImGui::CreateContext();
    // Several windows have contexts at once; every Dear ImGui call below must reach this one.
    ImGui::SetCurrentContext(imguiContext);
    imgwindow::lookUpViewDataRefs();

    ImGuiIO& io = ImGui::GetIO();
    mapKeys(io);
    ImGui::GetStyle().WindowRounding = 0;
    // A shared atlas already stores its texture number in TexID; only an own texture is made here,
    // and only that one is deleted by the destructor.
    fontTexture = fontAtlas ? static_cast<int>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID))
                            : uploadOwnFontTexture(*io.Fonts);
    // The renderer draws each command from its own first vertex: a list
    // may pass the 65,536 vertices 16-bit indices reach.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.ConfigMacOSXBehaviors = false;
    io.ConfigWindowsResizeFromEdges = false;
    // Moving the simulator window is done by HandleMouseClickGeneric and dragTo, not by Dear
    // ImGui.
    io.ConfigWindowsMoveFromTitleBarOnly = true;

    XPLMCreateWindow_t params{};
    params.structSize = sizeof params;
    params.left = left;
    params.top = top;
    params.right = right;
    params.bottom = bottom;
    // Created hidden: SetVisible shows it once onShow agrees.
    params.visible = 0;
    params.drawWindowFunc = &ImgWindow::DrawWindowCB;
    params.handleMouseClickFunc = &ImgWindow::HandleMouseClickCB;
    params.handleKeyFunc = &ImgWindow::HandleKeyFuncCB;
    params.handleCursorFunc = &ImgWindow::HandleCursorFuncCB;
    params.handleMouseWheelFunc = &ImgWindow::HandleMouseWheelFuncCB;
    // Each static callback casts refcon back to this object; the destructor destroys the simulator
    // window so no callback outlives it.
    params.refcon = this;
    params.decorateAsFloatingWindow = decoration;
    params.layer = layer;
    params.handleRightClickFunc = &ImgWindow::HandleRightClickFuncCB;
    windowId = XPLMCreateWindowEx(&params);
}

ImgWindow::~ImgWindow() {
    // A destroyed window holds no keyboard: the simulator gets it back.
    if (XPLMHasKeyboardFocus(windowId)) XPLMTakeKeyboardFocus(nullptr);
    ImGui::SetCurrentContext(imguiContext);
    // The shared atlas's texture belongs to ImgFontAtlas and stays.
    if (!fontAtlas) {
        const GLuint texture = static_cast<GLuint>(fontTexture);
        glDeleteTextures(1, &texture);
    }
    ImGui::DestroyContext(imguiContext);
    XPLMDestroyWindow(windowId);
}

void ImgWindow::SetWindowTitle(const std::string& text) {
    // Kept so that buildFrame can use it as the Begin name.
    title = text;
    XPLMSetWindowTitle(windowId, title.c_str());
}

void ImgWindow::SetWindowResizingLimits(int minW, int minH, int maxW, int maxH) {
    minWidth = minW;
    minHeight = minH;
    maxWidth = maxW;
    maxHeight = maxH;
    // The stored limits also bound resizing in dragTo, which places the window itself.
    XPLMSetWindowResizingLimits(windowId, minW, minH, maxW, maxH);
}

void ImgWindow::GetCurrentWindowGeometry(int& outLeft, int& outTop, int& outRight, int& outBottom) const {
    // Popped out is tested before VR; VR geometry gives only a size, so right and top carry width
    // and height, e.g. 400 by 300 gives (0, 300, 400, 0).
    if (XPLMWindowIsPoppedOut(windowId)) {
        XPLMGetWindowGeometryOS(windowId, &outLeft, &outTop, &outRight, &outBottom);
    } else if (XPLMWindowIsInVR(windowId)) {
        outLeft = 0;
        outBottom = 0;
        XPLMGetWindowGeometryVR(windowId, &outRight, &outTop);
    } else {
        XPLMGetWindowGeometry(windowId, &outLeft, &outTop, &outRight, &outBottom);
    }
}

void ImgWindow::SetWindowGeometry(int newLeft, int newTop, int newRight, int newBottom) {
    XPLMSetWindowGeometry(windowId, newLeft, newTop, newRight, newBottom);
}

void ImgWindow::SetWindowHeight(int height) {
    int l = 0, t = 0, r = 0, b = 0;
    XPLMGetWindowGeometry(windowId, &l, &t, &r, &b);
    // y grows upward: top 700 and height 300 give bottom 400.
    XPLMSetWindowGeometry(windowId, l, t, r, t - height);
}

// The cursor's Y is the content height so far in window coordinates, plus a 10 boxel margin:
// cursor 250 gives height 260.
void ImgWindow::autoAdjustWindowHeight() { SetWindowHeight(static_cast<int>(ImGui::GetCursorPosY()) + 10); }

void ImgWindow::SetWindowDragArea(int x1, int y1, int x2, int y2) { dragArea = DragArea{x1, y1, x2, y2}; }

bool ImgWindow::HasWindowDragArea(int* x1, int* y1, int* x2, int* y2) const {
    if (x1) *x1 = dragArea.x1;
    if (y1) *y1 = dragArea.y1;
    if (x2) *x2 = dragArea.x2;
    if (y2) *y2 = dragArea.y2;
    // The pointers get the stored values even when no area is set; the -1s of ClearWindowDragArea
    // fail the test, so they mean no area.
    return dragArea.x1 >= 0 && dragArea.y1 >= 0 && dragArea.x1 < dragArea.x2 && dragArea.y1 <= dragArea.y2;
}

bool ImgWindow::IsInsideWindowDragArea(int x, int y) const {
    // Every edge is inclusive, in the interface coordinates setMousePosition gives.
    return HasWindowDragArea() && dragArea.x1 <= x && x <= dragArea.x2 && dragArea.y1 <= y && y <= dragArea.y2;
}

bool ImgWindow::GetVisible() const { return XPLMGetWindowIsVisible(windowId) != 0; }

void ImgWindow::SetVisible(bool visible) {
    if (visible) {
        // Runs before the visibility test, so an already visible window still follows a switch
        // into or out of VR.
        moveForVR();
        // onShow is asked only when the window is actually about to appear.
        if (GetVisible() || !onShow()) return;
        XPLMSetWindowIsVisible(windowId, 1);
        return;
    }
    // A hidden window draws no frames, so it could never give the keyboard
    // back on its own.
    if (XPLMHasKeyboardFocus(windowId)) releaseKeyboard();
    if (GetVisible()) XPLMSetWindowIsVisible(windowId, 0);
}

void ImgWindow::moveForVR() {
    if (imgwindow::vrEnabled()) {
        // While VR is on, a window is shown in VR; once VR is off, a window left there returns to
        // free placement.
        XPLMSetWindowPositioningMode(windowId, xplm_WindowVR, 0);
    } else if (XPLMWindowIsInVR(windowId)) {
        XPLMSetWindowPositioningMode(windowId, xplm_WindowPositionFree, -1);
    }
}

XPLMFlightLoopID ImgWindow::createFlightLoop(XPLMFlightLoop_f callback, void* refcon) {
    XPLMCreateFlightLoop_t params{};
    params.structSize = sizeof params;
    params.phase = xplm_FlightLoop_Phase_BeforeFlightModel;
    params.callbackFunc = callback;
    params.refcon = refcon;
    return XPLMCreateFlightLoop(&params);
}

void ImgWindow::SafeDelete() {
    sPendingDestruction.push(this);
    if (!sSelfDestructHandler) sSelfDestructHandler = createFlightLoop(&ImgWindow::SelfDestructCallback, nullptr);
    // A negative interval counts flight loops, so -1 runs the callback on the next cycle.
    XPLMScheduleFlightLoop(sSelfDestructHandler, -1.0f, 1);
}

float ImgWindow::SelfDestructCallback(float, float, int, void*) {
    gw::guarded(__PRETTY_FUNCTION__, [] {
        // The loop drains the queue, including windows queued while others are being deleted.
        while (!sPendingDestruction.empty()) {
            ImgWindow* window = sPendingDestruction.front();
            sPendingDestruction.pop();
            delete window;
        }
    });
    // Zero leaves the flight loop unscheduled until the next SafeDelete.
    return 0;
}

void ImgWindow::DeletePendingWindows() {
    // The same drain, run at once instead of on a cycle, before the flight loop goes away.
    SelfDestructCallback(0, 0, 0, nullptr);
    if (sSelfDestructHandler) XPLMDestroyFlightLoop(sSelfDestructHandler);
    sSelfDestructHandler = nullptr;
}
