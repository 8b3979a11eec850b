// The arithmetic of window hosting as tables: the edges a press grabs, where a
// drag leaves a window within its limits, coordinate conversions and the
// window-mode rules.
#include "ui/WindowGeometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "XPLMDisplay.h"

namespace {

using namespace windowgeometry;

// Letters always come out in the order L, T, R, B, with "-" for no edge, so a whole table row
// compares as one string.
std::string edgesText(const Edges& e) {
    std::string text;
    if (e.left) text += "L";
    if (e.top) text += "T";
    if (e.right) text += "R";
    if (e.bottom) text += "B";
    return text.empty() ? "-" : text;
}

// Prints left, top, right, bottom, so a failed comparison shows the four edges.
std::string rectText(const WndRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// From the table: the left and right bands are 16 boxels wide (0 to 15 and 285 to 299), the bottom
// band likewise, but the top band covers only 0 to 5; y counts down from the top here, and corners
// grab both edges.
TEST(ResizeEdges, APressOnA300By300WindowGrabsTheEdgesItIsNear) {
    const struct {
        int x, y;
        const char* edges;
    } cases[] = {
        {15, 100, "L"},    {16, 100, "-"},  {284, 100, "-"}, {285, 100, "R"}, {100, 285, "B"},
        {100, 284, "-"},   {100, 5, "T"},   {100, 6, "-"},   {5, 3, "LT"},    {100, 100, "-"},
        {299, 299, "RB"},  {0, 299, "LB"},  {299, 0, "TR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edgesText(resizeEdgesAt(c.x, c.y, 300, 300)), c.edges) << c.x << "," << c.y;
}

// Limits read as minimum width and height, then maximum: 100, 100, 350, 320. Boxel y grows upward,
// so a negative dy moves an edge down; a top edge moved by -260 would leave 40 high, and is held
// at bottom + 100 = 300.
TEST(ResizeDrag, TheGrabbedEdgesMoveAndTheSizeStaysWithinTheLimits) {
    const WndRect window{100, 500, 400, 200};  // 300 x 300
    const SizeLimits limits{100, 100, 350, 320};
    const struct {
        const char* what;
        Edges edges;
        int dx, dy;
        WndRect expected;
    } cases[] = {
        {"left edge out", {true, false, false, false}, -30, 0, {70, 500, 400, 200}},
        {"left edge in to 50 wide: 100 wide, right edge kept", {true, false, false, false}, 250, 0, {300, 500, 400, 200}},
        {"right edge out beyond the maximum: 350 wide", {false, false, true, false}, 200, 0, {100, 500, 450, 200}},
        {"top edge down to 40 high: 100 high, bottom kept", {false, true, false, false}, 0, -260, {100, 300, 400, 200}},
        {"bottom edge up to 40 high: 100 high, top kept", {false, false, false, true}, 0, 260, {100, 500, 400, 400}},
        {"bottom edge down beyond the maximum: 320 high", {false, false, false, true}, 0, -100, {100, 500, 400, 180}},
        {"top-left corner out", {true, true, false, false}, -10, 10, {90, 510, 400, 200}},
        {"no edge: nothing moves", {}, 40, 40, {100, 500, 400, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectText(resized(window, c.edges, c.dx, c.dy, limits)), rectText(c.expected)) << c.what;
}

// Dragging to 50 by 50 against a minimum of 200 and a maximum of 150 gives 150 by 150, so the
// maximum is applied last.
TEST(ResizeDrag, AMaximumBelowTheMinimumWins) {
    const SizeLimits crossed{200, 200, 150, 150};
    EXPECT_EQ(rectText(resized({0, 300, 300, 0}, {false, false, true, true}, -250, 250, crossed)),
              rectText({0, 300, 150, 150}));
}

// dx shifts left and right and dy shifts top and bottom, so the size never changes.
TEST(Move, AllFourEdgesMoveTogether) {
    EXPECT_EQ(rectText(moved({100, 500, 400, 200}, -20, 35)), rectText({80, 535, 380, 235}));
}

// The window's four edges count as inside: x becomes x - left and y becomes top - y. One boxel
// outside any edge gives kNoPosition on both axes.
TEST(Coordinates, BoxelsInsideTheWindowMapToItsTopLeftOriginOthersToNoPosition) {
    const WndRect window{100, 500, 400, 200};
    const struct {
        int x, y;
        float wx, wy;
    } cases[] = {
        {100, 500, 0, 0},     {400, 200, 300, 300}, {250, 450, 150, 50},
        {99, 450, kNoPosition, kNoPosition}, {401, 450, kNoPosition, kNoPosition},
        {250, 501, kNoPosition, kNoPosition}, {250, 199, kNoPosition, kNoPosition},
    };
    for (const auto& c : cases) {
        const Point p = translateToImguiSpace(window, c.x, c.y);
        EXPECT_EQ(p.x, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wy) << c.x << "," << c.y;
    }
    // Truncation happens after the arithmetic: 100 + 150.9 gives 250 and 500 - 50.7 = 449.3 gives
    // 449, where cutting 50.7 first would give 450.
    int bx = 0, by = 0;
    translateImguiToBoxel(window, 150.9f, 50.7f, bx, by);
    EXPECT_EQ(bx, 250);
    EXPECT_EQ(by, 449);
}

// The simulator's 2D view of a 1920 x 1080 screen: one boxel per pixel.
View screenView() {
    View v;
    const float w = 1920, h = 1080;
    const float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    std::copy(modelview, modelview + 16, v.modelview);
    std::copy(projection, projection + 16, v.projection);
    v.viewport[2] = 1920;
    v.viewport[3] = 1080;
    return v;
}

// Worked example: 640 * 2/1920 - 1 = -1/3, so px = 100 + (2/3)/2 * 3840 = 1380; likewise 360 gives
// 50 + (1/3) * 2160 = 770.
TEST(Coordinates, BoxelsBecomeNativePixelsThroughTheView) {
    View view = screenView();
    int px = 0, py = 0;
    boxelsToNative(view, 640, 360, px, py);
    EXPECT_EQ(px, 640);
    EXPECT_EQ(py, 360);
    // A monitor at twice the boxel density, offset in a larger viewport.
    view.viewport[0] = 100;
    view.viewport[1] = 50;
    view.viewport[2] = 3840;
    view.viewport[3] = 2160;
    boxelsToNative(view, 640, 360, px, py);
    EXPECT_EQ(px, 1380);
    EXPECT_EQ(py, 770);
    // A view that could not be read gives no finite pixel: 0, never undefined.
    boxelsToNative(View{}, 640, 360, px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
}

// The clip rectangle x 10 to 110 becomes boxels 110 to 210; y 20 to 70 becomes boxels 480 down to
// 430. The box's y is the lower edge, 430, and with one pixel per boxel the size stays 100 by 50.
TEST(Scissor, AClipRectangleBecomesTheNativeBoxAndAnEmptyOneDrawsNothing) {
    const View view = screenView();
    const WndRect window{100, 500, 400, 200};
    const auto box = scissorFor(view, window, 10, 20, 110, 70);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x, 110);
    EXPECT_EQ(box->y, 430);
    EXPECT_EQ(box->width, 100);
    EXPECT_EQ(box->height, 50);
    EXPECT_FALSE(scissorFor(view, window, 10, 20, 10, 70)) << "no width";
    EXPECT_FALSE(scissorFor(view, window, 10, 20, 110, 20)) << "no height";
    EXPECT_FALSE(scissorFor(view, window, 110, 70, 10, 20)) << "turned over";
}

// From the table: a centred mode becomes its floating mode only if left is at least 0, left or
// bottom is above 0, top is at least 20 and no higher than the screen top, and left + 50 does not
// pass the right edge; every other mode is returned unchanged.
TEST(StartMode, ACentredWindowWithAUsableRectangleStartsFloatingThere) {
    const WndRect screen{0, 1080, 1920, 0};
    const struct {
        WndRect rect;
        WndMode mode;
        WndMode expected;
    } cases[] = {
        {{100, 800, 500, 400}, WndMode::Centered, WndMode::Floating},
        {{100, 800, 500, 400}, WndMode::CenteredOrVR, WndMode::FloatingOrVR},
        {{0, 800, 400, 0}, WndMode::Centered, WndMode::Centered},            // neither left nor bottom above 0
        {{0, 800, 400, 10}, WndMode::Centered, WndMode::Floating},           // bottom above 0 is enough
        {{100, 19, 500, -300}, WndMode::Centered, WndMode::Centered},        // top < 20 above the bottom
        {{100, 20, 500, -300}, WndMode::Centered, WndMode::Floating},
        {{1871, 800, 2200, 400}, WndMode::Centered, WndMode::Centered},      // left + 50 beyond the right edge
        {{1870, 800, 2200, 400}, WndMode::Centered, WndMode::Floating},
        {{100, 1081, 500, 400}, WndMode::Centered, WndMode::Centered},       // top above the screen
        {{-5, 800, 400, 10}, WndMode::Centered, WndMode::Centered},          // left of the screen
        {{100, 800, 500, 400}, WndMode::PoppedOut, WndMode::PoppedOut},      // other modes stay
        {{100, 800, 500, 400}, WndMode::Free, WndMode::Free},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startMode(c.mode, c.rect, screen), c.expected) << rectText(c.rect) << " mode " << int(c.mode);
}

// From the table: 1, and 4 with VR off, restore the saved rectangle without saving; 5, and 6 with
// VR off, centre on the monitor; 3, and 4 or 6 with VR on, go to VR; 2 pops out; 0, 7 and 42 are
// free and save.
TEST(ModeChange, EachModeWithVrOnAndOff) {
    const struct {
        int mode;
        bool vr;
        bool saves;
        int positioning;
        bool restores;
        bool centres;
    } cases[] = {
        {0, false, true, xplm_WindowPositionFree, false, false},
        {1, false, false, xplm_WindowPositionFree, true, false},
        {1, true, false, xplm_WindowPositionFree, true, false},
        {2, false, true, xplm_WindowPopOut, false, false},
        {3, false, true, xplm_WindowVR, false, false},
        {4, true, true, xplm_WindowVR, false, false},
        {4, false, false, xplm_WindowPositionFree, true, false},
        {5, true, true, xplm_WindowCenterOnMonitor, false, true},
        {5, false, true, xplm_WindowCenterOnMonitor, false, true},
        {6, true, true, xplm_WindowVR, false, false},
        {6, false, true, xplm_WindowCenterOnMonitor, false, true},
        {7, false, true, xplm_WindowPositionFree, false, false},
        {42, true, true, xplm_WindowPositionFree, false, false},
    };
    for (const auto& c : cases) {
        const ModeChange change = modeChange(static_cast<WndMode>(c.mode), c.vr);
        const std::string what = "mode " + std::to_string(c.mode) + (c.vr ? " VR on" : " VR off");
        EXPECT_EQ(change.saveWhenFloating, c.saves) << what;
        EXPECT_EQ(change.positioningMode, c.positioning) << what;
        EXPECT_EQ(change.restore, c.restores) << what;
        EXPECT_EQ(change.centre, c.centres) << what;
    }
}

}  // namespace
