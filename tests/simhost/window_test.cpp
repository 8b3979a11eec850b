// Windows without pixels: state kept per window, focus, front order, the
// screen and view datarefs, and callbacks delivered to the right window.
#include <climits>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMDisplay.h"
#include "XPLMGraphics.h"

namespace {

using ::testing::ElementsAre;

// Shared by every window a test creates with it: each callback appends one line to log. When
// destroyOnDraw is set, every draw callback destroys that window, so a test can close a window in
// the middle of a drawing pass.
struct Events {
    std::vector<std::string> log;
    XPLMWindowID destroyOnDraw = nullptr;
};

// Logs the handle as an integer, so tests build the expected line from the same id. The destroy
// runs after logging, and it runs on every draw, not just once.
void draw(XPLMWindowID id, void* refcon) {
    auto* events = static_cast<Events*>(refcon);
    events->log.push_back("draw " + std::to_string(reinterpret_cast<std::uintptr_t>(id)));
    if (events->destroyOnDraw) XPLMDestroyWindow(events->destroyOnDraw);
}

// The status is logged as a number, so a press at (10, 20) with xplm_MouseDown logs "left 10,20
// 1". The 1 it returns is what host.mouseClick hands back in the input test.
int click(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    static_cast<Events*>(refcon)->log.push_back("left " + std::to_string(x) + "," + std::to_string(y) + " " +
                                                std::to_string(status));
    return 1;
}

// Logs no coordinates; the input test only checks that a right click reached this callback rather
// than click.
int rightClick(XPLMWindowID, int, int, XPLMMouseStatus, void* refcon) {
    static_cast<Events*>(refcon)->log.push_back("right");
    return 1;
}

// One callback serves both keys and focus loss: a nonzero losingFocus logs "lost focus" and
// ignores the key. Otherwise 'q' with xplm_ShiftFlag logs "key q 1", which is the line the focus
// test expects.
void key(XPLMWindowID, char key, XPLMKeyFlags flags, char vkey, void* refcon, int losingFocus) {
    static_cast<Events*>(refcon)->log.push_back(losingFocus ? std::string("lost focus")
                                                            : std::string("key ") + key + " " + std::to_string(flags));
}

// Logs the wheel axis, then the clicks; axis 0 with -2 clicks gives "wheel 0 -2".
int wheel(XPLMWindowID, int, int, int wheel, int clicks, void* refcon) {
    static_cast<Events*>(refcon)->log.push_back("wheel " + std::to_string(wheel) + " " + std::to_string(clicks));
    return 1;
}

XPLMCursorStatus cursor(XPLMWindowID, int, int, void*) { return xplm_CursorArrow; }

// Every test gets a single in-process plug-in, which owns the windows the test creates;
// host.plugins()[0] refers to it.
class WindowTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host.addInProcessPlugin({"/test.xpl", "Test", "test.windows", "", {}});
    }

    // Every callback gets &events as its refcon, so events must outlive the window. Coordinates
    // are given with top above bottom, as in (100, 500, 400, 200).
    XPLMWindowID create(Events& events, int left, int top, int right, int bottom, bool visible = true,
                        XPLMWindowLayer layer = xplm_WindowLayerFloatingWindows) {
        XPLMCreateWindow_t params = windowParams(left, top, right, bottom, visible, &events);
        params.drawWindowFunc = draw;
        params.handleMouseClickFunc = click;
        params.handleKeyFunc = key;
        params.handleCursorFunc = cursor;
        params.handleMouseWheelFunc = wheel;
        params.decorateAsFloatingWindow = xplm_WindowDecorationSelfDecoratedResizable;
        params.layer = layer;
        params.handleRightClickFunc = rightClick;
        return XPLMCreateWindowEx(&params);
    }
};

// After the window is destroyed, the host forgets it and its handle reads as invisible. A setter
// called with the stale handle must not crash.
TEST_F(WindowTest, AWindowKeepsItsGeometryVisibilityTitleAndLimits) {
    Events events;
    XPLMWindowID id = create(events, 100, 500, 400, 200, false);
    ASSERT_NE(id, nullptr);
    int l = 0, t = 0, r = 0, b = 0;
    XPLMGetWindowGeometry(id, &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(100, 500, 400, 200));
    EXPECT_EQ(XPLMGetWindowIsVisible(id), 0);
    XPLMSetWindowIsVisible(id, 1);
    XPLMSetWindowGeometry(id, 10, 300, 210, 100);
    XPLMSetWindowTitle(id, "Report");
    XPLMSetWindowResizingLimits(id, 100, 80, 900, 700);
    XPLMGetWindowGeometry(id, nullptr, &t, nullptr, nullptr);  // outputs may be NULL
    EXPECT_EQ(t, 300);

    // The host's view of the window shows what each setter stored, including the limits and the
    // owning plug-in.
    const auto view = host.window(id);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(view->visible);
    EXPECT_EQ(view->title, "Report");
    EXPECT_EQ(view->left, 10);
    EXPECT_EQ(view->bottom, 100);
    EXPECT_EQ(view->minWidth, 100);
    EXPECT_EQ(view->maxHeight, 700);
    EXPECT_EQ(view->decoration, xplm_WindowDecorationSelfDecoratedResizable);
    EXPECT_EQ(view->owner, host.plugins()[0].id());

    XPLMDestroyWindow(id);
    EXPECT_FALSE(host.window(id).has_value());
    EXPECT_EQ(XPLMGetWindowIsVisible(id), 0);
    XPLMSetWindowGeometry(id, 0, 0, 0, 0);  // a stale handle is ignored
}

TEST_F(WindowTest, PositioningModesPopOutSendToVrAndCentre) {
    Events events;
    XPLMWindowID id = create(events, 0, 300, 200, 100);
    // A monitor index of -1 goes with the pop-out mode.
    XPLMSetWindowPositioningMode(id, xplm_WindowPopOut, -1);
    EXPECT_EQ(XPLMWindowIsPoppedOut(id), 1);
    XPLMSetWindowGeometryOS(id, 50, 650, 450, 250);
    int l, t, r, b;
    XPLMGetWindowGeometryOS(id, &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(50, 650, 450, 250));

    XPLMSetWindowPositioningMode(id, xplm_WindowVR, 0);  // no headset: stays out of VR
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    EXPECT_EQ(XPLMWindowIsPoppedOut(id), 0);
    // Turning on the VR dataref is what lets the next VR request take effect.
    host.set("sim/graphics/VR/enabled", 1);
    XPLMSetWindowPositioningMode(id, xplm_WindowVR, 0);
    EXPECT_EQ(XPLMWindowIsInVR(id), 1);
    XPLMSetWindowGeometryVR(id, 320, 240);
    int w, h;
    XPLMGetWindowGeometryVR(id, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    XPLMSetWindowPositioningMode(id, xplm_WindowPositionFree, -1);
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    // Switching back to free positioning leaves the window with no monitor (-1).
    EXPECT_EQ(host.window(id)->monitor, -1);

    // The window is 200 by 200 (0, 300, 200, 100). On a 1000 by 800 screen, centring gives left
    // (1000-200)/2 = 400 and right 600, bottom (800-200)/2 = 300 and top 500.
    host.setScreenSize(1000, 800);
    XPLMSetWindowPositioningMode(id, xplm_WindowCenterOnMonitor, 0);
    XPLMGetWindowGeometry(id, &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(400, 500, 600, 300));
}

// The screen defaults to 1920 by 1080, with the origin at bottom left.
TEST_F(WindowTest, TheScreenAndTheViewDatarefsFollowTheScreenSize) {
    int l, t, r, b;
    XPLMGetScreenBoundsGlobal(&l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(0, 1080, 1920, 0));
    host.setScreenSize(640, 360);
    XPLMGetScreenBoundsGlobal(&l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(0, 360, 640, 0));
    EXPECT_THAT(host.getInts("sim/graphics/view/viewport"), ElementsAre(0, 0, 640, 360));
    // The projection maps a boxel onto the same pixel.
    const auto p = host.getFloats("sim/graphics/view/projection_matrix");
    ASSERT_EQ(p.size(), 16u);
    // Boxel x 320 on a 640-wide viewport must map to normalized x 0, the centre. Boxel y 90 on a
    // 360-high viewport must map to -0.5, since (-0.5*0.5+0.5)*360 = 90.
    const float x = 320, y = 90;
    EXPECT_FLOAT_EQ(((p[0] * x + p[12]) * 0.5f + 0.5f) * 640, x);
    EXPECT_FLOAT_EQ(((p[5] * y + p[13]) * 0.5f + 0.5f) * 360, y);
    // The modelview matrix starts with 1, as an identity matrix would.
    EXPECT_EQ(host.getFloats("sim/graphics/view/modelview_matrix")[0], 1.0f);
}

// With no focused window a key press goes unhandled. When focus moves, only the window that loses
// it is told. Window b never gets a key, so its log holds only its focus loss.
TEST_F(WindowTest, KeyboardFocusMovesAndTheLosingWindowIsTold) {
    Events first, second;
    XPLMWindowID a = create(first, 0, 100, 100, 0);
    XPLMWindowID b = create(second, 200, 100, 300, 0);
    EXPECT_FALSE(host.keyPress('x', 0, 'X'));
    XPLMTakeKeyboardFocus(a);
    EXPECT_EQ(XPLMHasKeyboardFocus(a), 1);
    EXPECT_TRUE(host.keyPress('q', xplm_ShiftFlag, 'Q'));
    XPLMTakeKeyboardFocus(b);
    EXPECT_EQ(XPLMHasKeyboardFocus(a), 0);
    XPLMTakeKeyboardFocus(nullptr);
    EXPECT_EQ(XPLMHasKeyboardFocus(b), 0);
    EXPECT_EQ(XPLMHasKeyboardFocus(nullptr), 0);
    EXPECT_THAT(first.log, ElementsAre("key q 1", "lost focus"));
    EXPECT_THAT(second.log, ElementsAre("lost focus"));
}

// Windows draw one layer after another, floating windows before the modal layer. Inside a layer
// the frontmost window draws last, and hidden windows do not draw. After back is raised, the
// floating order is front and then back.
TEST_F(WindowTest, DrawingGoesToVisibleWindowsLayerByLayerFrontLast) {
    Events events;
    XPLMWindowID modal = create(events, 0, 100, 100, 0, true, xplm_WindowLayerModal);
    XPLMWindowID back = create(events, 0, 100, 100, 0);
    XPLMWindowID hidden = create(events, 0, 100, 100, 0, false);
    XPLMWindowID front = create(events, 0, 100, 100, 0);
    EXPECT_EQ(XPLMIsWindowInFront(front), 1);
    XPLMBringWindowToFront(back);
    EXPECT_EQ(XPLMIsWindowInFront(back), 1);
    EXPECT_EQ(XPLMIsWindowInFront(front), 0);
    EXPECT_EQ(XPLMIsWindowInFront(modal), 1);  // alone in its layer
    (void)hidden;

    host.drawWindows();
    auto name = [](XPLMWindowID id) { return "draw " + std::to_string(reinterpret_cast<std::uintptr_t>(id)); };
    EXPECT_THAT(events.log, ElementsAre(name(front), name(back), name(modal)));

    // A draw callback may close a window that would draw later in the same pass.
    events.log.clear();
    // The draw of front destroys modal before modal's turn comes, so modal drops out of this pass.
    // The draws of front and back still happen.
    events.destroyOnDraw = modal;
    host.drawWindows();
    EXPECT_THAT(events.log, ElementsAre(name(front), name(back)));
}

TEST_F(WindowTest, InputReachesTheWindowsCallbacks) {
    Events events;
    XPLMWindowID id = create(events, 0, 100, 100, 0);
    EXPECT_EQ(host.mouseClick(id, 10, 20, xplm_MouseDown), 1);
    // The extra true makes the click a right click, which goes to rightClick.
    EXPECT_EQ(host.mouseClick(id, 10, 20, xplm_MouseDown, true), 1);
    EXPECT_EQ(host.mouseWheel(id, 5, 5, 0, -2), 1);
    EXPECT_EQ(host.cursor(id, 5, 5), xplm_CursorArrow);
    EXPECT_THAT(events.log, ElementsAre("left 10,20 1", "right", "wheel 0 -2"));
    host.setMouseLocation(33, 44);
    int x = 0, y = 0;
    XPLMGetMouseLocationGlobal(&x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
}

TEST_F(WindowTest, GraphicsCallsAreRecordedAndTextureNumbersAreUnique) {
    // In the SDK's argument order: no fog, one texture unit, no lighting, alpha testing and alpha
    // blending on, depth testing and depth writing off.
    XPLMSetGraphicsState(0, 1, 0, 1, 1, 0, 0);
    const simhost::GraphicsState state = host.graphicsState();
    EXPECT_EQ(state.textureUnits, 1);
    EXPECT_EQ(state.alphaBlending, 1);
    EXPECT_EQ(state.depthTesting, 0);
    int numbers[3] = {};
    // The numbers come from two separate calls; the checks compare neighbours, including across
    // the boundary between the calls.
    XPLMGenerateTextureNumbers(numbers, 2);
    XPLMGenerateTextureNumbers(numbers + 2, 1);
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[1], numbers[2]);
    XPLMBindTexture2d(numbers[0], 0);
}

// The window is counted among the plug-in's registrations. Unloading reports it as left over and
// removes it, so a later drawing pass calls none of its callbacks.
TEST_F(WindowTest, APluginsWindowsGoWithIt) {
    Events events;
    create(events, 0, 100, 100, 0);
    simhost::Plugin owner = host.plugins()[0];
    EXPECT_EQ(owner.registrations().windows, 1);
    const simhost::Registrations leftOver = owner.unload();
    EXPECT_EQ(leftOver.windows, 1);
    EXPECT_TRUE(host.windows().empty());
    host.drawWindows();
    EXPECT_TRUE(events.log.empty());
}

}  // namespace
