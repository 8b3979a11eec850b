// The window host through the headless simulator: the simulator window it
// builds, visibility and VR, dragging and resizing by mouse, the wheel, the
// key queue and the keyboard focus, deferred deletion, and frames that survive
// an interface that throws or a turned-over rectangle.
#include <climits>
#include <functional>
#include <string>

#include "LogWatch.h"
#include "WindowTestSupport.h"

namespace {

using Window = WindowTest;

// The rect is left, top, right, bottom. The window is built hidden with the given decoration and
// layer.
TEST_F(Window, IsBuiltHiddenWithItsDecorationLayerTitleAndLimits) {
    TestWindow& w = withDecoration(xplm_WindowDecorationSelfDecoratedResizable, {100, 500, 400, 200}, WndMode::Free,
                                   xplm_WindowLayerGrowlNotifications);
    w.SetWindowTitle("Glideward: Test");
    w.SetWindowResizingLimits(150, 120, 900, 800);
    const simhost::WindowView v = view(w);
    EXPECT_FALSE(v.visible);
    EXPECT_EQ(v.decoration, xplm_WindowDecorationSelfDecoratedResizable);
    EXPECT_EQ(v.layer, xplm_WindowLayerGrowlNotifications);
    EXPECT_EQ(v.title, "Glideward: Test");
    EXPECT_EQ(v.minWidth, 150);
    EXPECT_EQ(v.maxHeight, 800);
    EXPECT_EQ(v.left, 100);
    EXPECT_EQ(v.top, 500);
    // No frames are built while the window is hidden.
    host.runFrames(2);
    EXPECT_EQ(w.frames, 0) << "a hidden window builds no interface";
    // showAndLayOut runs one frame, so frames becomes 1.
    showAndLayOut(w);
    EXPECT_EQ(w.frames, 1);
    // After hiding, further frames build nothing.
    w.SetVisible(false);
    host.runFrames(2);
    EXPECT_EQ(w.frames, 1);
}

TEST_F(Window, ShowingAsksOnShowOnceAndMovesIntoVrFirst) {
    TestWindow& w = decorated();
    // onShow refuses while showAllowed is false, and it counts each call.
    w.showAllowed = false;
    w.SetVisible(true);
    EXPECT_FALSE(w.GetVisible());
    EXPECT_EQ(w.onShowCalls, 1);

    // With VR on, the window moves into VR before onShow is asked, so it lands there even though
    // it is refused.
    host.set("sim/graphics/VR/enabled", 1);
    w.SetVisible(true);
    EXPECT_FALSE(w.GetVisible()) << "still refused";
    EXPECT_TRUE(view(w).inVR) << "but moved into VR";

    w.showAllowed = true;
    w.SetVisible(true);
    EXPECT_TRUE(w.GetVisible());
    // Calls so far: refused, refused in VR, allowed. Showing an already visible window does not
    // call onShow again.
    w.SetVisible(true);
    EXPECT_EQ(w.onShowCalls, 3) << "showing a visible window does not ask again";

    // With VR off, the next show puts the window back in free placement with monitor -1.
    host.set("sim/graphics/VR/enabled", 0);
    w.SetVisible(false);
    w.SetVisible(true);
    EXPECT_FALSE(view(w).inVR);
    EXPECT_EQ(view(w).positioningMode, xplm_WindowPositionFree);
    EXPECT_EQ(view(w).monitor, -1);
}

TEST_F(Window, GeometryIsReadWhereTheWindowIs) {
    TestWindow& w = decorated({100, 700, 500, 300});
    int l, t, r, b;
    // The qualified call skips virtual dispatch and runs ImgWindow's own version.
    w.ImgWindow::GetCurrentWindowGeometry(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{100, 700, 500, 300}));
    // A popped-out window reports its OS geometry.
    XPLMSetWindowPositioningMode(w.GetWindowId(), xplm_WindowPopOut, -1);
    XPLMSetWindowGeometryOS(w.GetWindowId(), 10, 610, 410, 210);
    w.ImgWindow::GetCurrentWindowGeometry(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{10, 610, 410, 210}));
    host.set("sim/graphics/VR/enabled", 1);
    XPLMSetWindowPositioningMode(w.GetWindowId(), xplm_WindowVR, 0);
    // In VR only a size is set, so the rect is read from the origin: 320 wide and 240 high.
    XPLMSetWindowGeometryVR(w.GetWindowId(), 320, 240);
    w.ImgWindow::GetCurrentWindowGeometry(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{0, 240, 320, 0}));

    host.set("sim/graphics/VR/enabled", 0);
    XPLMSetWindowPositioningMode(w.GetWindowId(), xplm_WindowPositionFree, -1);
    // Changing the height keeps the top and moves the bottom: 700 - 150 = 550.
    w.SetWindowHeight(150);
    EXPECT_EQ(view(w).top, 700);
    EXPECT_EQ(view(w).bottom, 550);
}

TEST_F(Window, AutoAdjustFitsTheHeightToTheContent) {
    TestWindow& w = decorated({100, 700, 500, 300});
    float cursorY = 0;
    w.body = [&] {
        ImGui::Text("one");
        ImGui::Text("two");
        cursorY = ImGui::GetCursorPosY();
        // The new height is the cursor's y after the content plus 10. For a cursorY of 40 the
        // bottom becomes 650.
        w.autoAdjustWindowHeight();
    };
    showAndLayOut(w);
    EXPECT_EQ(view(w).top, 700);
    EXPECT_EQ(view(w).bottom, 700 - (static_cast<int>(cursorY) + 10));
}

TEST_F(Window, TheDragAreaIsValidOnlyWhenOrderedAndIncludesItsEdges) {
    TestWindow& w = decorated();
    // No drag area is set on a new window.
    EXPECT_FALSE(w.HasWindowDragArea());
    const struct {
        int x1, y1, x2, y2;
        bool valid;
    } cases[] = {
        {0, 0, INT_MAX, INT_MAX, true}, {10, 10, 20, 10, true}, {10, 10, 10, 20, false},
        {-1, 0, 20, 20, false},         {0, -1, 20, 20, false}, {10, 20, 20, 10, false},
    };
    for (const auto& c : cases) {
        w.SetWindowDragArea(c.x1, c.y1, c.x2, c.y2);
        // The stored corners come back even for a refused area. A null pointer skips that corner.
        int x1 = 0, y2 = 0;
        EXPECT_EQ(w.HasWindowDragArea(&x1, nullptr, nullptr, &y2), c.valid) << c.x1 << "," << c.y1;
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y2, c.y2);
    }
    // Edges count as inside: x from 10 to 20 and y from 10 to 30 inclusive.
    w.SetWindowDragArea(10, 10, 20, 30);
    EXPECT_TRUE(w.IsInsideWindowDragArea(10, 30));
    EXPECT_TRUE(w.IsInsideWindowDragArea(20, 10));
    EXPECT_FALSE(w.IsInsideWindowDragArea(21, 10));
    w.ClearWindowDragArea();
    EXPECT_FALSE(w.IsInsideWindowDragArea(15, 15));
}

// A resizable self-decorated window of 300 x 300 boxels at (100, 500): a press
// at a window point and a drag by (dx, dy) boxels.
class Drag : public WindowTest {
protected:
    TestWindow& resizable(WndRect rect = WndRect{100, 500, 400, 200}) {
        TestWindow& w = withDecoration(xplm_WindowDecorationSelfDecoratedResizable, rect);
        showAndLayOut(w);
        return w;
    }
    // (ix, iy) is measured from the top-left corner with iy growing downward. It becomes boxels as
    // x = left + ix and y = top - iy. Then the drag presses, moves and releases.
    void drag(TestWindow& w, int ix, int iy, int dx, int dy, bool right = false) {
        const simhost::WindowView v = view(w);
        const int x = v.left + ix, y = v.top - iy;
        host.mouseDown(x, y, right);
        host.mouseDrag(x + dx, y + dy);
        host.mouseUp(x + dx, y + dy);
    }
    std::vector<int> rect(const TestWindow& w) const {
        const simhost::WindowView v = view(w);
        return {v.left, v.top, v.right, v.bottom};
    }
};

TEST_F(Drag, APressOnAnEdgeResizesThatEdge) {
    const struct {
        int ix, iy, dx, dy;
        std::vector<int> expected;
    } cases[] = {
        {15, 100, -20, 0, {80, 500, 400, 200}},   // left
        {285, 100, 20, 0, {100, 500, 420, 200}},  // right
        {100, 285, 0, -20, {100, 500, 400, 180}}, // bottom
        {5, 3, -10, 10, {90, 510, 400, 200}},     // left and top
        {100, 100, 30, 30, {100, 500, 400, 200}}, // inside: nothing
    };
    for (const auto& c : cases) {
        TestWindow& w = resizable();
        drag(w, c.ix, c.iy, c.dx, c.dy);
        EXPECT_EQ(rect(w), c.expected) << "press at " << c.ix << "," << c.iy;
    }
}

TEST_F(Drag, ResizingStopsAtTheLimitsWithTheOtherEdgeKept) {
    TestWindow& w = resizable();
    w.SetWindowResizingLimits(100, 100, 600, 600);
    // Moving the left edge by 250 would leave the window 50 wide, so it stops at the minimum width
    // of 100, at 300, and the right edge stays at 400.
    drag(w, 5, 150, 250, 0);  // the left edge to 50 boxels wide
    EXPECT_EQ(rect(w), (std::vector<int>{300, 500, 400, 200}));
}

TEST_F(Drag, ADragWithoutMovementTheRightButtonAndPlacedWindowsChangeNothing) {
    TestWindow& w = resizable();
    // A drag without movement, and a drag with the right button, leave the rect as it was.
    drag(w, 5, 150, 0, 0);
    drag(w, 5, 150, -40, 0, true);
    EXPECT_EQ(rect(w), (std::vector<int>{100, 500, 400, 200}));

    // A popped-out window does not resize by edge drags.
    XPLMSetWindowPositioningMode(w.GetWindowId(), xplm_WindowPopOut, -1);
    drag(w, 5, 150, -40, 0);
    EXPECT_EQ(rect(w), (std::vector<int>{100, 500, 400, 200})) << "popped out";
    host.set("sim/graphics/VR/enabled", 1);
    XPLMSetWindowPositioningMode(w.GetWindowId(), xplm_WindowVR, 0);
    // In VR, a press 5 from the left edge and a drag of 40 change nothing.
    host.mouseClick(w.GetWindowId(), 105, 350, xplm_MouseDown);
    host.mouseClick(w.GetWindowId(), 65, 350, xplm_MouseDrag);
    host.mouseClick(w.GetWindowId(), 65, 350, xplm_MouseUp);
    EXPECT_EQ(rect(w), (std::vector<int>{100, 500, 400, 200})) << "in VR";
}

TEST_F(Drag, APressInTheDragAreaMovesTheWindowEvenOnAResizeEdge) {
    TestWindow& w = resizable();
    // A drag area covering the whole window turns a press on the corner into a move: +30 across
    // and -40 down, giving 130, 460, 430, 160.
    w.SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
    drag(w, 5, 3, 30, -40);
    EXPECT_EQ(rect(w), (std::vector<int>{130, 460, 430, 160}));
    // A window that is not resizable keeps its size: only the drag area moves it.
    TestWindow& fixed = withDecoration(xplm_WindowDecorationSelfDecorated, {600, 500, 900, 200});
    showAndLayOut(fixed);
    drag(fixed, 5, 3, -30, 0);
    EXPECT_EQ(rect(fixed), (std::vector<int>{600, 500, 900, 200}));
}

TEST_F(Window, TheWheelScrollsVerticallyOrHorizontallyAndOtherWheelsAreIgnored) {
    TestWindow& w = decorated();
    ImVec2 wheel;
    w.body = [&] { wheel = ImVec2(ImGui::GetIO().MouseWheelH, ImGui::GetIO().MouseWheel); };
    showAndLayOut(w);
    const struct {
        int wheel, clicks;
        float h, v;
    } cases[] = {{0, 3, 0, 3}, {1, -2, -2, 0}, {2, 5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(host.mouseWheel(w.GetWindowId(), 300, 500, c.wheel, c.clicks), 1) << "consumed";
        host.runFrames(1);
        EXPECT_EQ(wheel.x, c.h) << "wheel " << c.wheel;
        EXPECT_EQ(wheel.y, c.v) << "wheel " << c.wheel;
    }
}

TEST_F(Window, TheMouseOutsideTheWindowHasNoPosition) {
    TestWindow& w = decorated({100, 700, 500, 300});
    ImVec2 mouse;
    w.body = [&] { mouse = ImGui::GetIO().MousePos; };
    showAndLayOut(w);
    // In a window at (100, 700), the point (150, 650) is (50, 50) for ImGui: x - left and top - y.
    host.cursor(w.GetWindowId(), 150, 650);
    host.runFrames(1);
    EXPECT_EQ(mouse.x, 50);
    EXPECT_EQ(mouse.y, 50);
    // Outside the window, ImGui gets its value for no mouse position, far below -1e30.
    host.cursor(w.GetWindowId(), 600, 650);
    host.runFrames(1);
    EXPECT_LT(mouse.x, -1e30f);
    EXPECT_LT(mouse.y, -1e30f);
}

// A tap delivers press and release before the window's next frame; the
// interface still sees a press, then a release: the button is pressed once.
TEST_F(Window, APressAndReleaseWithinOneFramePressTheButtonOnce) {
    TestWindow& w = decorated({100, 700, 500, 300});
    int presses = 0;
    ItemSpot button;
    w.body = [&] {
        if (ImGui::Button("Press me", ImVec2(120, 40))) ++presses;
        button = lastItem();
    };
    showAndLayOut(w);
    const int x = button.boxelX(view(w)), y = button.boxelY(view(w));
    // Press and release both arrive before the next frame.
    host.tap(x, y);
    host.runFrames(3);
    EXPECT_EQ(presses, 1) << "tapped";
    host.click(x, y);
    host.runFrames(1);
    EXPECT_EQ(presses, 2) << "clicked";
    // Two taps queued before any frame still count as two presses.
    host.tap(x, y);
    host.tap(x, y);
    host.runFrames(2);
    EXPECT_EQ(presses, 4) << "tapped twice";
}

// A window with one text field; the test clicks into it to type.
class Keys : public WindowTest {
protected:
    // One window with a 64-byte text field. extra lets a test draw more in the same frame.
    void SetUp() override {
        WindowTest::SetUp();
        TestWindow& w = decorated({100, 700, 500, 300});
        w.body = [this] {
            ImGui::InputText("##field", text, sizeof text);
            field = lastItem();
            if (extra) extra();
        };
        window = &w;
        showAndLayOut(w);
    }
    void clickIntoTheField() { host.click(field.boxelX(view(*window)), field.boxelY(view(*window))); }
    // Asks the simulator whether this window holds the keyboard.
    bool holdsKeyboard() const { return XPLMHasKeyboardFocus(window->GetWindowId()) != 0; }

    TestWindow* window = nullptr;
    char text[64] = "";
    ItemSpot field;
    std::function<void()> extra;
};

TEST_F(Keys, AClickIntoATextFieldTakesTheKeyboardAndTypingFillsIt) {
    EXPECT_FALSE(holdsKeyboard());
    clickIntoTheField();
    EXPECT_TRUE(holdsKeyboard());
    ASSERT_TRUE(host.typeText("Hello 42"));
    EXPECT_STREQ(text, "Hello 42");
    // Backspace, sent as 0x08 with XPLM_VK_BACK, removes the last character.
    host.typeKey(0x08, XPLM_VK_BACK);
    EXPECT_STREQ(text, "Hello 4");
    // Ctrl and Alt keys type no character.
    host.typeKey('q', 'Q', xplm_ControlFlag);
    host.typeKey('y', 'Y', xplm_OptionAltFlag);
    EXPECT_STREQ(text, "Hello 4");
    // Ctrl+X cuts the whole text and Ctrl+V pastes it, through the window's
    // own clipboard.
    host.typeKey('x', XPLM_VK_X, xplm_ControlFlag);
    EXPECT_STREQ(text, "");
    host.typeKey('v', XPLM_VK_V, xplm_ControlFlag);
    EXPECT_STREQ(text, "Hello 4");
}

TEST_F(Keys, KeysArrivingInOneFrameReachTheInterfaceOneAFrameOldestFirst) {
    clickIntoTheField();
    // Five presses queued before any frame. Each of the next five frames takes one, oldest first.
    for (char c : std::string("abcde")) host.keyPress(c, xplm_DownFlag, static_cast<char>(c - 'a' + 'A'));
    std::vector<std::string> seen;
    for (int frame = 0; frame < 5; ++frame) {
        host.runFrames(1);
        seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "abc", "abcd", "abcde"}));
}

TEST_F(Keys, KeysWhileNoTextFieldIsActiveAreDroppedAndTheKeyboardIsNotKept) {
    // The window holds the keyboard with no active field, so it hands the keyboard back and drops
    // the queued key.
    XPLMTakeKeyboardFocus(window->GetWindowId());
    host.keyPress('q', xplm_DownFlag, 'Q');
    host.runFrames(2);
    EXPECT_FALSE(holdsKeyboard()) << "given back: no text field wants it";
    EXPECT_STREQ(text, "");
    clickIntoTheField();
    host.runFrames(1);
    EXPECT_STREQ(text, "") << "the key was not kept for later";
}

// The simulator, or another window, takes the keyboard while a field is
// edited: the field stops editing and the window does not take the keyboard
// back until the pilot clicks into a field again.
TEST_F(Keys, AKeyboardTakenAwayEndsTheTextEditUntilTheFieldIsClickedAgain) {
    TestWindow& other = decorated({600, 700, 900, 300});
    char otherText[64] = "";
    ItemSpot otherField;
    other.body = [&] {
        ImGui::InputText("##other", otherText, sizeof otherText);
        otherField = lastItem();
    };
    showAndLayOut(other);
    struct Case {
        const char* taker;
        std::function<void()> take;
        XPLMWindowID holder;
        const char* holderText;
    };
    // The keyboard is taken either by the simulator (a null window) or by a click into the other
    // window's field.
    const Case cases[] = {
        {"the simulator", [] { XPLMTakeKeyboardFocus(nullptr); }, nullptr, ""},
        {"another window's text field",
         [&] { host.click(otherField.boxelX(view(other)), otherField.boxelY(view(other))); }, other.GetWindowId(),
         "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taker);
        // Both texts are emptied at the start of each case.
        text[0] = '\0';
        otherText[0] = '\0';
        clickIntoTheField();
        ASSERT_TRUE(holdsKeyboard());
        c.take();
        // For five frames the window must not take the keyboard back by itself.
        for (int frame = 0; frame < 5; ++frame) {
            host.runFrames(1);
            EXPECT_FALSE(holdsKeyboard()) << "frame " << frame;
        }
        EXPECT_EQ(XPLMHasKeyboardFocus(c.holder), c.holder ? 1 : 0) << "the keyboard stays where it went";
        host.typeKey('q', 'Q');
        EXPECT_STREQ(text, "") << "a key for the simulator or the other window does not type here";
        EXPECT_STREQ(otherText, c.holderText);
        clickIntoTheField();
        EXPECT_TRUE(holdsKeyboard());
        ASSERT_TRUE(host.typeText("ok"));
        EXPECT_STREQ(text, "ok");
        XPLMTakeKeyboardFocus(nullptr);  // the edit ends before the texts are emptied
        host.runFrames(2);
    }
}

TEST_F(Keys, HidingOrDestroyingAWindowGivesTheKeyboardBack) {
    clickIntoTheField();
    ASSERT_TRUE(holdsKeyboard());
    // Hiding hands the keyboard back at once, without waiting for a frame.
    window->SetVisible(false);
    EXPECT_FALSE(holdsKeyboard());
    EXPECT_FALSE(view(*window).hasKeyboardFocus);

    showAndLayOut(*window);
    clickIntoTheField();
    ASSERT_TRUE(holdsKeyboard());
    // Clearing the fixture's windows destroys this window while it holds the keyboard.
    windows.clear();
    EXPECT_EQ(XPLMHasKeyboardFocus(nullptr), 0);
    // keyPress reports false when no window takes the key.
    EXPECT_FALSE(host.keyPress('a', xplm_DownFlag, 'A')) << "no window holds the keyboard";
}

TEST_F(Keys, EnterLeavesTheFieldAndTheKeyboardGoesBack) {
    clickIntoTheField();
    host.typeText("ok");
    // Enter ends the edit and keeps the text, and after one frame the keyboard is back with the
    // simulator.
    host.typeKey('\r', XPLM_VK_RETURN);
    host.runFrames(1);
    EXPECT_STREQ(text, "ok");
    EXPECT_FALSE(holdsKeyboard());
}

TEST_F(Window, SafeDeleteDeletesTheWindowOnTheNextCycle) {
    bool destroyed = false;
    // Made with new because SafeDelete deletes it. destroyed points at a flag the test reads
    // afterwards.
    auto* w = new TestWindow(WndMode::Free, WndStyle::Decorated, WndRect{100, 700, 500, 300});
    w->destroyed = &destroyed;
    const XPLMWindowID id = w->GetWindowId();
    // Deletion waits for the next cycle, so the window and its simulator window still exist until
    // a frame runs.
    w->SafeDelete();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(host.window(id).has_value());
    host.runFrames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(host.window(id).has_value());

    // The stop deletes what still waits, and the flight loop that would have.
    bool second = false;
    auto* pending = new TestWindow(WndMode::Free, WndStyle::Decorated, WndRect{100, 700, 500, 300});
    pending->destroyed = &second;
    pending->SafeDelete();
    // Deletes the waiting window at once. Every non-legacy flight loop with a null refcon must be
    // stopped by then.
    ImgWindow::DeletePendingWindows();
    EXPECT_TRUE(second);
    for (const simhost::FlightLoopView& loop : host.flightLoops())
        if (!loop.legacy && loop.refcon == nullptr) {
            EXPECT_FALSE(loop.live);
        }
}

TEST_F(Window, AnInterfaceThatThrowsEndsItsFrameAndIsLoggedOncePerError) {
    TestWindow& w = decorated();
    w.SetWindowTitle("Glideward: Thrower");
    std::string error = "first";
    // Throws while a child, a style colour, a tree node and an ID are pushed, so the frame has to
    // end with these still open.
    w.body = [&] {
        ImGui::BeginChild("child");
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 0, 0, 255));
        if (ImGui::TreeNodeEx("node", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::PushID("id");
            if (!error.empty()) throw std::runtime_error(error);
            ImGui::PopID();
            ImGui::TreePop();
        }
        ImGui::PopStyleColor();
        ImGui::EndChild();
    };
    const LogWatch log;
    // Counts error lines that name this window's title.
    const auto lines = [&] { return log.count("[ERROR] Exception in (interface of window Glideward: Thrower) = "); };
    showAndLayOut(w);
    // One frame from showAndLayOut plus three more gives four frames, each throwing "first", which
    // is logged once.
    host.runFrames(3);
    EXPECT_EQ(w.frames, 4) << "every frame ran";
    EXPECT_EQ(lines(), 1);
    error = "second";
    // A different message is logged once, over two frames.
    host.runFrames(2);
    EXPECT_EQ(lines(), 2);
    // A good frame in between means the same message, when it comes back, is logged again.
    error.clear();
    host.runFrames(1);
    error = "second";
    host.runFrames(1);
    EXPECT_EQ(lines(), 3) << "a cause that returns after a good frame is logged again";
    EXPECT_TRUE(log.contains("= second"));
}

TEST_F(Window, ATurnedOverRectangleShowsAnEmptyInterface) {
    TestWindow& w = decorated();
    showAndLayOut(w);
    // Left 500 is past right 100 and bottom 700 is above top 300. Frames still run (1 + 2 = 3),
    // and drawing the windows must still work.
    w.SetWindowGeometry(500, 300, 100, 700);  // a saved position can hold anything
    host.runFrames(2);
    EXPECT_EQ(w.frames, 3);
    host.drawWindows();
}

}  // namespace
