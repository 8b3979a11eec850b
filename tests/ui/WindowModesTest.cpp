// Window modes through the headless simulator: where a window starts, the
// centred modes released to free placement five cycles later, VR, pop-out and
// the remembered floating rectangle.
#include "WindowTestSupport.h"

namespace {

using Modes = WindowTest;

// A vector of left, top, right, bottom, so a mismatch prints all four edges.
std::vector<int> rectOf(const simhost::WindowView& v) { return {v.left, v.top, v.right, v.bottom}; }

// Left and bottom are both 0, so the rectangle is not used and the window is centred: 600 by 400
// on 1920 by 1080 gives left (1920 - 600)/2 = 660 and top (1080 + 400)/2 = 740. The release to
// free placement comes on the fifth frame, keeps the rectangle and happens once.
TEST_F(Modes, ACentredWindowWithoutRectangleIsCentredThenFreeFiveCyclesLaterWithoutMoving) {
    TestWindow& w = decorated({0, 400, 600, 0});
    EXPECT_EQ(view(w).positioningMode, xplm_WindowCenterOnMonitor);
    EXPECT_EQ(view(w).monitor, -1);
    EXPECT_EQ(rectOf(view(w)), (std::vector<int>{660, 740, 1260, 340}));
    host.runFrames(4);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowCenterOnMonitor);
    host.runFrames(1);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowPositionFree);
    EXPECT_EQ(rectOf(view(w)), (std::vector<int>{660, 740, 1260, 340}));
    EXPECT_EQ(w.GetMode(), WndMode::Floating);
    host.runFrames(10);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowPositionFree) << "the mode loop runs once";
}

// The unusable 400 by 800 rectangle is centred at left 760 and top (1080 + 800)/2 = 940, while the
// usable one stays where it was given.
TEST_F(Modes, ACentredWindowWithAUsableRectangleStartsFloatingThere) {
    TestWindow& placed = decorated({100, 800, 500, 400});
    TestWindow& centred = decorated({0, 800, 400, 0});
    host.runFrames(6);
    EXPECT_EQ(rectOf(view(placed)), (std::vector<int>{100, 800, 500, 400}));
    EXPECT_EQ(view(placed).positioningMode, xplm_WindowPositionFree);
    EXPECT_EQ(rectOf(view(centred)), (std::vector<int>{760, 940, 1160, 140}));
}

TEST_F(Modes, RectanglesOffTheScreenAreNotUsed) {
    // Top less than 20 above the bottom; left less than 50 left of the right edge.
    TestWindow& low = decorated({100, 19, 500, -381});
    TestWindow& right = decorated({1871, 800, 2271, 400});
    EXPECT_EQ(view(low).positioningMode, xplm_WindowCenterOnMonitor);
    EXPECT_EQ(view(right).positioningMode, xplm_WindowCenterOnMonitor);
}

// The rectangle would pass the start checks, yet the window is still centred, because this
// constructor does not turn a centred mode into floating.
TEST_F(Modes, TheDecorationConstructorUsesTheRectangleWithoutChecking) {
    TestWindow& w = withDecoration(xplm_WindowDecorationSelfDecorated, {100, 800, 500, 400}, WndMode::Centered,
                                   xplm_WindowLayerGrowlNotifications);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowCenterOnMonitor);
}

// With VR on, the window is in VR from construction, and after six frames it still is, so no
// release to free placement was scheduled.
TEST_F(Modes, CentredOrVrGoesIntoVrWhenItIsOnAndSchedulesNothing) {
    host.set("sim/graphics/VR/enabled", 1);
    TestWindow& w = decorated({0, 400, 600, 0}, WndMode::CenteredOrVR);
    EXPECT_TRUE(view(w).inVR);
    EXPECT_EQ(w.GetMode(), WndMode::InVR);
    host.runFrames(6);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowVR);
}

TEST_F(Modes, TheStylePicksDecorationAndLayer) {
    windows.push_back(std::make_unique<TestWindow>(WndMode::Free, WndStyle::Overlay, WndRect{100, 800, 500, 400}));
    TestWindow& overlay = *windows.back();
    TestWindow& decoratedOne = decorated();
    EXPECT_EQ(view(overlay).decoration, xplm_WindowDecorationSelfDecorated);
    EXPECT_EQ(view(overlay).layer, xplm_WindowLayerFlightOverlay);
    EXPECT_EQ(view(decoratedOne).decoration, xplm_WindowDecorationRoundRectangle);
    EXPECT_EQ(view(decoratedOne).layer, xplm_WindowLayerFloatingWindows);
}

// Switching to a saving mode records the floating rectangle as it is at that moment; the next
// switch to Floating restores it and then forgets it, so a second switch keeps the current
// rectangle.
TEST_F(Modes, FloatingRestoresTheRectangleASavingModeRememberedOnce) {
    TestWindow& w = decorated({100, 800, 500, 400}, WndMode::Free);
    w.SetWindowGeometry(200, 900, 600, 500);
    w.SetMode(WndMode::PoppedOut);  // saves the floating rectangle
    EXPECT_EQ(w.GetMode(), WndMode::PoppedOut);
    w.SetWindowGeometry(0, 300, 100, 200);
    w.SetMode(WndMode::Floating);
    EXPECT_EQ(rectOf(view(w)), (std::vector<int>{200, 900, 600, 500}));
    EXPECT_EQ(w.GetMode(), WndMode::Floating);
    w.SetWindowGeometry(300, 700, 700, 300);
    w.SetMode(WndMode::Floating);
    EXPECT_EQ(rectOf(view(w)), (std::vector<int>{300, 700, 700, 300})) << "restored once only";
}

TEST_F(Modes, ModeSevenOrMoreIsFreePlacement) {
    TestWindow& w = decorated({100, 800, 500, 400}, WndMode::Free);
    w.SetMode(static_cast<WndMode>(9));
    EXPECT_EQ(view(w).positioningMode, xplm_WindowPositionFree);
    EXPECT_EQ(rectOf(view(w)), (std::vector<int>{100, 800, 500, 400}));
}

TEST_F(Modes, GeometryForTheSettingsIsWhereTheWindowIs) {
    TestWindow& w = decorated({100, 800, 500, 400});
    EXPECT_EQ(w.GetCurrentWindowGeometry(), (WndRect{100, 800, 500, 400}));
}

// It returns true and releases focus only when this window holds it; it never takes focus away
// from another window.
TEST_F(Modes, ReturnKeyboardFocusGivesItBackOnlyWhenHeld) {
    TestWindow& w = decorated();
    TestWindow& other = decorated();
    EXPECT_FALSE(w.ReturnKeyboardFocus());
    XPLMTakeKeyboardFocus(other.GetWindowId());
    EXPECT_FALSE(w.ReturnKeyboardFocus());
    EXPECT_TRUE(view(other).hasKeyboardFocus);
    XPLMTakeKeyboardFocus(w.GetWindowId());
    EXPECT_TRUE(w.ReturnKeyboardFocus());
    EXPECT_FALSE(view(w).hasKeyboardFocus);
}

// Destroying the window before its fifth frame marks every flight loop as no longer live; running
// six frames passes the point where the release would have run.
TEST_F(Modes, ADestroyedWindowTakesItsModeLoopAlong) {
    TestWindow& w = decorated({0, 400, 600, 0});
    windows.clear();
    (void)w;
    for (const simhost::FlightLoopView& loop : host.flightLoops()) EXPECT_FALSE(loop.live);
    host.runFrames(6);  // the scheduled release never calls into the deleted window
}

}  // namespace
