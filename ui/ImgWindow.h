// Base of every window: one simulator window hosting one Dear ImGui interface.
// The window feeds its own Dear ImGui context with the simulator's mouse, wheel
// and keys, runs one interface frame in every draw callback and draws it with
// fixed-function OpenGL. Self-decorated windows move and resize by dragging.
// Simulator thread only.
#pragma once
#include <climits>
#include <memory>
#include <queue>
#include <string>

#include "XPLMDataAccess.h"
#include "XPLMDisplay.h"
#include "XPLMProcessing.h"
#include "ui/ImgFontAtlas.h"
#include "ui/WindowGeometry.h"

class ImgWindow {
public:
    // One key event as the simulator delivered it.
    struct KeyPress {
        char key;
        int flags;
        char vkey;
    };

    virtual ~ImgWindow();
    ImgWindow(const ImgWindow&) = delete;
    ImgWindow& operator=(const ImgWindow&) = delete;

    // Shows (after sending the window into VR when VR is on, and asking
    // onShow) or hides the window. Hiding gives the keyboard back.
    virtual void SetVisible(bool visible);
    // Extra Dear ImGui window flags for the full-window Begin.
    virtual int beforeBegin() { return 0; }
    // Builds the whole interface; called inside every frame.
    virtual void buildInterface() = 0;
    virtual void afterRendering() {}
    // Asked before the window is made visible; false keeps it hidden.
    virtual bool onShow() { return true; }

    bool GetVisible() const;
    void moveForVR();

    void SetWindowTitle(const std::string& text);
    const std::string& GetWindowTitle() const { return title; }
    void SetWindowResizingLimits(int minW, int minH, int maxW, int maxH);

    // Where the window is: popped out, in VR (left and bottom 0, the VR size)
    // or on the screen.
    void GetCurrentWindowGeometry(int& outLeft, int& outTop, int& outRight, int& outBottom) const;
    // Keeps the top edge and moves the bottom one.
    void SetWindowHeight(int height);
    // Fits the height to the content built so far (inside buildInterface).
    void autoAdjustWindowHeight();

    // The drag area in window coordinates (x right, y down from the top edge).
    void SetWindowDragArea(int x1, int y1, int x2, int y2);
    void ClearWindowDragArea() { SetWindowDragArea(-1, -1, -1, -1); }
    bool HasWindowDragArea(int* x1 = nullptr, int* y1 = nullptr, int* x2 = nullptr,
                           int* y2 = nullptr) const;
    bool IsInsideWindowDragArea(int x, int y) const;

    // Deletes the window on the next flight-loop cycle: the way to close a
    // window from inside one of its own callbacks.
    void SafeDelete();
    // Deletes the windows still waiting for that cycle and the flight loop that
    // deletes them (the plug-in's stop).
    static void DeletePendingWindows();

    XPLMWindowID GetWindowId() const { return windowId; }

    static std::shared_ptr<ImgFontAtlas> sFontAtlas;

protected:
    // A hidden simulator window at the global rectangle, with the SDK's
    // decoration (0 none, 1 round rectangle, 2 self-decorated, 3 self-decorated
    // resizable) and layer (0 flight overlay, 1 floating, 2 modal, 3 growl).
    ImgWindow(int left, int top, int right, int bottom, int decoration, int layer);

    // Places the simulator window at a global rectangle.
    void SetWindowGeometry(int newLeft, int newTop, int newRight, int newBottom);

    // A flight loop of the phase before the flight model, not scheduled.
    static XPLMFlightLoopID createFlightLoop(XPLMFlightLoop_f callback, void* refcon);

private:
    static void DrawWindowCB(XPLMWindowID id, void* refcon);
    static int HandleMouseClickCB(XPLMWindowID id, int x, int y, XPLMMouseStatus status, void* refcon);
    static int HandleRightClickFuncCB(XPLMWindowID id, int x, int y, XPLMMouseStatus status, void* refcon);
    static void HandleKeyFuncCB(XPLMWindowID id, char key, XPLMKeyFlags flags, char vkey, void* refcon,
                                int losingFocus);
    static XPLMCursorStatus HandleCursorFuncCB(XPLMWindowID id, int x, int y, void* refcon);
    static int HandleMouseWheelFuncCB(XPLMWindowID id, int x, int y, int wheel, int clicks, void* refcon);
    static float SelfDestructCallback(float, float, int, void*);

    void drawFrame();
    void updateImgui();
    // Before a frame: a lost keyboard ends the text edit; queued releases of
    // presses the last frame saw are let go. True when the keyboard was lost.
    bool settleInput();
    void buildFrame();
    void recoverFrame(const char* error);
    void takeOrReturnKeyboard(bool mayTake);
    void RenderImGui(ImDrawData* drawData);
    int HandleMouseClickGeneric(int x, int y, XPLMMouseStatus status, int button);
    void dragTo(int x, int y);
    void releaseKeyboard();

    WndRect rect() const { return WndRect{left, top, right, bottom}; }
    void setMousePosition(int x, int y);

    std::shared_ptr<ImgFontAtlas> fontAtlas;
    // The simulator's view, read at the start of every rendering.
    windowgeometry::View view;
    std::string title;
    XPLMWindowID windowId = nullptr;
    ImGuiContext* imguiContext = nullptr;
    int fontTexture = 0;
    int top;
    int bottom;
    int left;
    int right;
    bool resizable;
    int minWidth = 100;
    int minHeight = 100;
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;
    struct DragArea {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    } dragArea;
    int lastMouseX = -1;
    int lastMouseY = -1;
    bool moving = false;
    windowgeometry::Edges resizing;
    std::queue<KeyPress> keyQueue;
    // The simulator or another window took the keyboard since the last frame.
    bool keyboardLost = false;
    // This window is giving the keyboard back itself.
    bool releasingKeyboard = false;
    // Per mouse button (left, right): a press no frame has seen yet, and a
    // release that waits until one has (Dear ImGui reads the buttons once a
    // frame, so a press and release within one frame would be no click).
    bool pressUnseen[2] = {false, false};
    bool releaseQueued[2] = {false, false};
    // The last error text a frame's interface raised: logged once while it repeats.
    std::string lastFrameError;

    static std::queue<ImgWindow*> sPendingDestruction;
    static XPLMFlightLoopID sSelfDestructHandler;
};
