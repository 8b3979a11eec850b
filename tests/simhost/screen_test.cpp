// The host's screen and pointer: drawing passes that fill pixels, frames that
// call draw callbacks without them, pictures of the screen and of a window, and
// input given at a screen position as a pilot gives it.
#include <GL/gl.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "TestFiles.h"
#include "XPLMDisplay.h"
#include "XPLMGraphics.h"

namespace {

using ::testing::ElementsAre;

// Colour for paint, a count of draw calls, and the events the mouse, cursor and key callbacks
// append in arrival order.
struct Painter {
    float red = 1, green = 0, blue = 0;
    int draws = 0;
    std::vector<std::string> events;
};

// Fills the window's rectangle with the painter's colour, in the simulator's
// 2D view (boxels are pixels).
void paint(XPLMWindowID id, void* refcon) {
    // The refcon is the Painter given at window creation, so the Painter must outlive the window.
    auto* painter = static_cast<Painter*>(refcon);
    ++painter->draws;
    int l, t, r, b;
    XPLMGetWindowGeometry(id, &l, &t, &r, &b);
    // All-zero graphics state turns off texturing, lighting, alpha testing, blending and depth, so
    // the quad is flat colour.
    XPLMSetGraphicsState(0, 0, 0, 0, 0, 0, 0);
    glColor4f(painter->red, painter->green, painter->blue, 1);
    glBegin(GL_QUADS);
    glVertex2i(l, b);
    glVertex2i(r, b);
    glVertex2i(r, t);
    glVertex2i(l, t);
    glEnd();
}

int paintClick(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    // Indexed by XPLMMouseStatus, whose down, drag and up values are 1, 2 and 3; a press at
    // 150,200 records "down 150,200".
    static const char* const kStatus[] = {"", "down", "drag", "up"};
    static_cast<Painter*>(refcon)->events.push_back(std::string(kStatus[status]) + " " + std::to_string(x) + "," +
                                                    std::to_string(y));
    return 1;
}

XPLMCursorStatus paintCursor(XPLMWindowID, int x, int y, void* refcon) {
    static_cast<Painter*>(refcon)->events.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
    return xplm_CursorDefault;
}

void paintKey(XPLMWindowID, char key, XPLMKeyFlags flags, char vkey, void* refcon, int losingFocus) {
    // The focus-loss call is not a keystroke, so it records nothing.
    if (losingFocus) return;
    // vkey is widened through unsigned char so codes above 127 print as positive numbers.
    static_cast<Painter*>(refcon)->events.push_back(std::string(1, key) + " " + std::to_string(flags) + " " +
                                                    std::to_string(static_cast<unsigned char>(vkey)));
}

class ScreenTest : public HostTest {
protected:
    // Each test starts with an in-process plug-in and a 640x360 screen; the corner checks at
    // 639,359 depend on that size.
    void SetUp() override {
        HostTest::SetUp();
        host.addInProcessPlugin({"/test.xpl", "Test", "test.screen", "", {}});
        host.setScreenSize(640, 360);
    }

    // windowParams supplies the geometry, visibility and refcon; this adds the four Painter
    // callbacks.
    XPLMWindowID create(Painter& painter, int left, int top, int right, int bottom, bool visible = true) {
        XPLMCreateWindow_t params = windowParams(left, top, right, bottom, visible, &painter);
        params.drawWindowFunc = paint;
        params.handleMouseClickFunc = paintClick;
        params.handleKeyFunc = paintKey;
        params.handleCursorFunc = paintCursor;
        return XPLMCreateWindowEx(&params);
    }

    static constexpr simhost::Pixel kBlack{0, 0, 0, 255};
    static constexpr simhost::Pixel kRed{255, 0, 0, 255};
    static constexpr simhost::Pixel kBlue{0, 0, 255, 255};
};

TEST_F(ScreenTest, ADrawingPassFillsThePixelsWhereTheWindowDraws) {
    Painter painter;
    create(painter, 100, 300, 300, 100);
    // Pixel{} (all zero, alpha 0) differs from kBlack, showing the screen stays unfilled until a
    // drawing pass.
    EXPECT_EQ(host.pixel(150, 150), simhost::Pixel{}) << "nothing drawn yet";
    host.drawWindows();
    EXPECT_EQ(painter.draws, 1);
    // Columns left..right-1, rows bottom..top-1.
    for (const auto& [x, y] : {std::pair{100, 100}, {299, 299}, {200, 150}}) EXPECT_EQ(host.pixel(x, y), kRed) << x << "," << y;
    // Each point lies just outside the 100..299 square or at a screen corner, where the pass
    // leaves black.
    for (const auto& [x, y] : {std::pair{99, 150}, {300, 150}, {200, 99}, {200, 300}, {0, 0}, {639, 359}})
        EXPECT_EQ(host.pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(ScreenTest, FramesCallTheDrawCallbacksButLeaveThePixelsAsTheLastPassDrewThem) {
    Painter painter;
    create(painter, 100, 300, 300, 100);
    host.drawWindows();
    painter.blue = 1;
    painter.red = 0;
    // Three frames add three calls to paint, making four, yet the pixel keeps the colour of the
    // last pass.
    host.runFrames(3);
    EXPECT_EQ(painter.draws, 4);
    EXPECT_EQ(host.pixel(200, 200), kRed);
    host.drawWindows();
    EXPECT_EQ(host.pixel(200, 200), kBlue);
}

// Each size gives the screen a buffer of its own; drawing goes on however
// often the size changes, as test after test sets it and the host's reset
// puts it back.
TEST_F(ScreenTest, DrawingGoesOnWhateverSizesTheScreenTakesInTurn) {
    Painter painter;
    create(painter, 100, 300, 300, 100);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const bool large = i % 2 == 1;
        // Odd iterations use 1920x1080 and even ones 640x360, so the size changes on every turn.
        host.setScreenSize(large ? 1920 : 640, large ? 1080 : 360);
        host.runFrames(2);
        host.drawWindows();
        EXPECT_EQ(host.pixel(200, 200), kRed);
        // The top-right pixel of whichever size is current, to prove the whole new buffer was
        // drawn.
        EXPECT_EQ(host.pixel(large ? 1919 : 639, large ? 1079 : 359), kBlack);
    }
}

TEST_F(ScreenTest, FramesWithoutVisibleWindowsDrawNothing) {
    Painter painter;
    XPLMWindowID id = create(painter, 100, 300, 300, 100, false);
    host.runFrames(2);
    EXPECT_EQ(painter.draws, 0);
    XPLMSetWindowIsVisible(id, 1);
    host.runFrames(2);
    // Once visible, each of the two frames calls paint once.
    EXPECT_EQ(painter.draws, 2);
}

TEST_F(ScreenTest, PicturesOfTheScreenAndOfOneWindow) {
    Painter painter;
    XPLMWindowID id = create(painter, 100, 300, 300, 100);
    const std::filesystem::path screen = simRoot + "/screen.png";
    const std::filesystem::path window = simRoot + "/window.png";
    // Before any drawing pass there is no picture, so writing fails.
    EXPECT_FALSE(host.writeScreenPng(screen.string())) << "no pass has drawn the screen";
    host.drawWindows();
    ASSERT_TRUE(host.writeScreenPng(screen.string()));
    ASSERT_TRUE(host.writeWindowPng(id, window.string()));
    // The PNG header's width and height (big-endian, after the signature and
    // the IHDR chunk's length and type).
    const auto size = [](const std::string& png) {
        const auto word = [&](std::size_t at) {
            return (static_cast<std::uint8_t>(png[at]) << 24) | (static_cast<std::uint8_t>(png[at + 1]) << 16) |
                   (static_cast<std::uint8_t>(png[at + 2]) << 8) | static_cast<std::uint8_t>(png[at + 3]);
        };
        return std::pair{word(16), word(20)};
    };
    EXPECT_EQ(size(readFile(screen)), (std::pair{640, 360}));
    // The window spans 100..300 by 100..300, so its picture is 200x200.
    EXPECT_EQ(size(readFile(window)), (std::pair{200, 200}));
    EXPECT_FALSE(host.writeWindowPng(nullptr, (simRoot + "/none.png")));
}

TEST_F(ScreenTest, AResizedScreenIsDrawnAtItsNewSize) {
    Painter painter;
    // This window lies beyond the 320x180 screen set below, so after resizing its pixels are out
    // of range.
    create(painter, 500, 300, 600, 200);
    host.drawWindows();
    EXPECT_EQ(host.pixel(550, 250), kRed);
    host.setScreenSize(320, 180);
    EXPECT_EQ(host.pixel(10, 10), simhost::Pixel{}) << "a resized screen is blank until drawn";
    host.drawWindows();
    EXPECT_EQ(host.pixel(319, 179), kBlack);
    EXPECT_EQ(host.pixel(550, 250), simhost::Pixel{}) << "off the screen";
}

TEST_F(ScreenTest, APressGoesToTheFrontWindowUnderItWhichKeepsTheDragAndTheRelease) {
    Painter back, front;
    XPLMWindowID backId = create(back, 100, 300, 300, 100);
    // Created later, it is in front, and the two overlap on columns 200..299.
    XPLMWindowID frontId = create(front, 200, 300, 400, 100);
    EXPECT_EQ(host.windowAt(250, 200), frontId);
    EXPECT_EQ(host.windowAt(150, 200), backId);
    EXPECT_EQ(host.windowAt(500, 200), nullptr);

    // The press returns the window that took it and raises it, so the overlap at 250,200 now
    // belongs to it.
    EXPECT_EQ(host.mouseDown(150, 200), backId);
    EXPECT_EQ(XPLMIsWindowInFront(backId), 1) << "a click brings its window to the front";
    EXPECT_EQ(host.windowAt(250, 200), backId);
    // Drag and release follow the pressed window even when they land over another window or off
    // every window.
    host.mouseDrag(350, 250);  // over the other window and outside this one
    host.mouseUp(500, 50);
    EXPECT_THAT(back.events, ElementsAre("down 150,200", "drag 350,250", "up 500,50"));
    EXPECT_TRUE(front.events.empty());

    // A press on no window goes nowhere, and neither do its drag and release.
    EXPECT_EQ(host.mouseDown(600, 20), nullptr);
    // With no window taking the press, this drag and release reach nobody, so back still has three
    // events.
    host.mouseDrag(150, 200);
    host.mouseUp(150, 200);
    EXPECT_EQ(back.events.size(), 3u);
}

TEST_F(ScreenTest, HiddenPoppedOutAndVrWindowsAreNotUnderTheMouse) {
    Painter hidden, poppedOut, inVr;
    XPLMWindowID h = create(hidden, 0, 100, 100, 0, false);
    XPLMWindowID p = create(poppedOut, 0, 100, 100, 0);
    XPLMWindowID v = create(inVr, 0, 100, 100, 0);
    XPLMSetWindowPositioningMode(p, xplm_WindowPopOut, -1);
    // VR must be on for the VR positioning mode to apply.
    host.set("sim/graphics/VR/enabled", 1);
    XPLMSetWindowPositioningMode(v, xplm_WindowVR, 0);
    (void)h;
    EXPECT_EQ(host.windowAt(50, 50), nullptr);
}

TEST_F(ScreenTest, EveryFrameTellsTheWindowUnderTheMouseWhereTheMouseIs) {
    Painter painter;
    create(painter, 100, 300, 300, 100);
    host.moveMouse(150, 160);
    host.runFrames(2);
    host.setMouseLocation(10, 10);  // off the window
    host.runFrames(1);
    // Three reports at 150,160 come from the move and the two frames; after the mouse leaves, the
    // next frame reports nothing to this window.
    EXPECT_THAT(painter.events, ElementsAre("cursor 150,160", "cursor 150,160", "cursor 150,160"));
}

// A click is press and release in separate frames; a tap (a touchpad at a
// low frame rate) delivers both within one frame.
TEST_F(ScreenTest, AClickAndATapDeliverPressAndReleaseInTheirFrames) {
    // frames is how many cycles the action takes (3 for a click, 2 for a tap), and events the
    // callbacks' record in order, with a cursor report in each frame.
    struct Case {
        const char* what;
        std::function<XPLMWindowID()> press;
        int frames;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"click", [&] { return host.click(120, 130); }, 3,
         {"cursor 120,130", "cursor 120,130", "down 120,130", "cursor 120,130", "up 120,130", "cursor 120,130"}},
        {"tap", [&] { return host.tap(120, 130); }, 2,
         {"cursor 120,130", "cursor 120,130", "down 120,130", "up 120,130", "cursor 120,130"}},
    };
    for (const Case& c : cases) {
        Painter painter;
        XPLMWindowID id = create(painter, 100, 300, 300, 100);
        const int cycle = host.cycleNumber();
        EXPECT_EQ(c.press(), id) << c.what;
        EXPECT_EQ(host.cycleNumber(), cycle + c.frames) << c.what;
        EXPECT_EQ(painter.events, c.events) << c.what;
        // Destroying the window keeps the next case's window alone under the pointer.
        XPLMDestroyWindow(id);
    }
}

TEST_F(ScreenTest, TypingGoesToTheFocusedWindowWithKeyDownAndUpInSeparateFrames) {
    Painter painter;
    XPLMWindowID id = create(painter, 100, 300, 300, 100);
    EXPECT_FALSE(host.typeText("a")) << "no window holds the keyboard";
    XPLMTakeKeyboardFocus(id);
    const int cycle = host.cycleNumber();
    ASSERT_TRUE(host.typeText("aB1 "));
    // Four characters, each with key down and key up in separate frames, take 8 cycles.
    EXPECT_EQ(host.cycleNumber(), cycle + 8);
    const std::string down = std::to_string(xplm_DownFlag);
    const std::string up = std::to_string(xplm_UpFlag);
    const std::string shiftDown = std::to_string(xplm_DownFlag | xplm_ShiftFlag);
    const std::string shiftUp = std::to_string(xplm_UpFlag | xplm_ShiftFlag);
    // Virtual keys are the upper-case codes, so 'a' reports 65 and 'B' 66, with the shift flag
    // added for B.
    EXPECT_THAT(painter.events,
                ElementsAre("a " + down + " 65", "a " + up + " 65", "B " + shiftDown + " 66", "B " + shiftUp + " 66",
                            "1 " + down + " 49", "1 " + up + " 49", "  " + down + " 32", "  " + up + " 32"));
}

}  // namespace
