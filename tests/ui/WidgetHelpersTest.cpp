// The widget helpers inside a hosted window: buttons a pilot clicks through
// the host, their tooltips and colours, the icon button, aligned text, the
// formatted ID and the wrapping tooltip.
#include <cmath>
#include <string>

#include "WindowTestSupport.h"
#include "imgui_internal.h"
#include "ui/WidgetHelpers.h"

namespace {

// Fixture for the widget tests: each test builds one decorated window whose interface is the
// lambda it passes, records where items landed with lastItem(), and then drives the mouse through
// the host at those spots.
class Widgets : public WindowTest {
protected:
    // The body is set before showAndLayOut so that the one frame it runs already builds the
    // interface and fills in the item spots the test reads next; the window stays owned by the
    // fixture's windows list.
    TestWindow& window(std::function<void()> body) {
        TestWindow& w = decorated({100, 700, 600, 300});
        w.body = std::move(body);
        showAndLayOut(w);
        return w;
    }
    // The window's view is read again on each call, so a click lands on the item's centre even if
    // the window has moved since the spot was recorded.
    void clickOn(const TestWindow& w, const ItemSpot& item) { host.click(item.boxelX(view(w)), item.boxelY(view(w))); }
    // Three frames pass after the mouse moves, so the interface sees the hover and builds any
    // tooltip before the test checks.
    void hover(const TestWindow& w, const ItemSpot& item) {
        host.moveMouse(item.boxelX(view(w)), item.boxelY(view(w)));
        host.runFrames(3);
    }
    // Looks up the first tooltip window by its internal name: the result is false when no tooltip
    // was ever created, and also when one exists but was not begun in the latest frame.
    static bool tooltipShown() {
        ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip && tooltip->Active;
    }
};

// Each button's spot is recorded right after the button is built, so pressed[i] and spots[i] refer
// to the same button; a total of 3 shows that no click also pressed a neighbour.
TEST_F(Widgets, AClickThroughTheHostPressesEachKindOfButton) {
    int pressed[3] = {};
    ItemSpot spots[3];
    TestWindow& w = window([&] {
        if (ImGui::ButtonTooltip("Apply", "Applies")) ++pressed[0];
        spots[0] = lastItem();
        if (ImGui::SmallButtonTooltip("Clear", "Clears")) ++pressed[1];
        spots[1] = lastItem();
        if (ImGui::ButtonIcon("\uf2ed", "Delete")) ++pressed[2];
        spots[2] = lastItem();
    });
    for (int i = 0; i < 3; ++i) {
        clickOn(w, spots[i]);
        EXPECT_EQ(pressed[i], 1) << "button " << i;
    }
    EXPECT_EQ(pressed[0] + pressed[1] + pressed[2], 3);
}

// The first values come from the layout frame, before any mouse move; hovering the button without
// help text must show nothing, both inside its frame and after it, while hovering the one with
// text does.
TEST_F(Widgets, ATooltipShowsOnlyWhenGivenAndHovered) {
    bool shownWithText = false, shownWithout = false;
    ItemSpot with, without;
    TestWindow& w = window([&] {
        ImGui::ButtonTooltip("With", "Some help");
        with = lastItem();
        shownWithText = tooltipShown();
        ImGui::ButtonTooltip("Without");
        without = lastItem();
        shownWithout = tooltipShown();
    });
    EXPECT_FALSE(shownWithText);
    hover(w, without);
    EXPECT_FALSE(shownWithout);
    EXPECT_FALSE(tooltipShown());
    hover(w, with);
    EXPECT_TRUE(tooltipShown());
}

// The same KeepColor goes in every time and only the case's colour changes, so the difference
// between the cases shows what KeepColor does: a literal 0 is pushed like any other colour and
// lets the background show through, while KeepColor keeps the style's own button colour.
TEST_F(Widgets, OnlyKeepColorLeavesTheButtonColourAsItIs) {
    const struct {
        const char* what;
        ImU32 colour;
    } cases[] = {{"kept", KeepColor}, {"transparent black", 0}, {"opaque red", IM_COL32(255, 0, 0, 255)}};
    simhost::Pixel seen[3], background;
    ItemSpot spots[3];
    TestWindow& w = window([&] {
        for (int i = 0; i < 3; ++i) {
            ImGui::PushID(i);
            // The label is only spaces, so no glyph covers the sampled boxel, and PushID(i) gives
            // the three identical labels distinct IDs.
            ImGui::ButtonTooltip("    ", nullptr, KeepColor, cases[i].colour, ImVec2(60, 30));
            ImGui::PopID();
            spots[i] = lastItem();
        }
    });
    host.drawWindows();
    const simhost::WindowView v = view(w);
    // Boxel y grows upward while interface y grows downward, hence top minus min.y: for a top of
    // 700 and min.y of 30, the sample is taken at y 667, three boxels inside the button's top-left
    // corner.
    for (int i = 0; i < 3; ++i) seen[i] = host.pixel(v.left + static_cast<int>(spots[i].min.x) + 3, v.top - static_cast<int>(spots[i].min.y) - 3);
    // (300, 250) inside a 500 by 400 window is well below the row of 30-high buttons.
    background = host.pixel(v.left + 300, v.top - 250);
    EXPECT_EQ(seen[2], (simhost::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(seen[1], background) << cases[1].what << " is pushed like any colour";
    EXPECT_NE(seen[0], background) << "the style's button colour";
    EXPECT_NE(seen[0], seen[2]);
}

// A height equal to the font size means no vertical frame padding was added; FramePadding.x and
// ItemSpacing.y back at their default values show that the helper popped whatever it pushed.
TEST_F(Widgets, ASmallButtonHasNoFramePaddingAndLeavesTheStyleAsItWas) {
    float height = 0, fontSize = 0;
    ImVec2 paddingAfter, spacingAfter;
    window([&] {
        ImGui::SmallButtonTooltip("small", nullptr, IM_COL32(255, 255, 0, 255), IM_COL32(0, 0, 255, 255));
        height = ImGui::GetItemRectSize().y;
        fontSize = ImGui::GetFontSize();
        paddingAfter = ImGui::GetStyle().FramePadding;
        spacingAfter = ImGui::GetStyle().ItemSpacing;
    });
    EXPECT_EQ(height, fontSize);
    EXPECT_EQ(paddingAfter.x, ImGuiStyle().FramePadding.x);
    EXPECT_EQ(spacingAfter.y, ImGuiStyle().ItemSpacing.y);
}

// With the third argument true, the button's left edge must sit at the content region's right edge
// less the icon width and one ItemSpacing.x; the width alone equals the icon glyph's text width,
// and asking for spacing adds exactly one ItemSpacing.x.
TEST_F(Widgets, TheIconButtonCanSitAtTheRightEdge) {
    float min = 0, expected = 0, width = 0, measured = 0, withSpacing = 0;
    window([&] {
        ImGui::ButtonIcon("\uf2d0", nullptr, true);
        min = ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x;
        width = ImGui::GetWidthIconBtn(false);
        withSpacing = ImGui::GetWidthIconBtn(true);
        expected = ImGui::GetWindowContentRegionMax().x - width - ImGui::GetStyle().ItemSpacing.x;
        measured = ImGui::CalcTextSize("\uf2d0").x;
    });
    EXPECT_EQ(min, expected);
    EXPECT_EQ(width, measured);
    EXPECT_EQ(withSpacing, width + ImGuiStyle().ItemSpacing.x);
}

// The first frame measures at scale 1 and the second at scale 2; a fresh measurement would double,
// so equal results show that the first value is kept, and the global that holds it is a number,
// not NaN.
TEST_F(Widgets, TheIconWidthIsMeasuredOncePerProcess) {
    float first = 0, later = 0;
    bool scaled = false;
    window([&] {
        if (scaled) ImGui::SetWindowFontScale(2.0f);
        (scaled ? later : first) = ImGui::GetWidthIconBtn(false);
    });
    scaled = true;
    host.runFrames(1);
    EXPECT_GT(first, 0);
    EXPECT_EQ(later, first);
    EXPECT_FALSE(std::isnan(ImGui::gWidthIconBtn));
}

// Expected offset from the cursor: Left 0, Center half the free width minus half the text width,
// anything else the free width minus the text width and one ItemSpacing.x; for example 480 free
// and 40 wide gives 220 centred and 432 right with the default spacing of 8.
TEST_F(Widgets, AlignedTextMovesTheCursorByTheRemainingWidth) {
    const std::string wide(200, 'W');
    const struct {
        ImGui::AlignTy align;
        const char* text;
    } cases[] = {{ImGui::Left, "short"}, {ImGui::Center, "short"}, {ImGui::Right, "short"},
                 {static_cast<ImGui::AlignTy>(3), "short"}, {ImGui::Center, wide.c_str()}};
    float offsets[5] = {}, expected[5] = {};
    window([&] {
        for (int i = 0; i < 5; ++i) {
            const float start = ImGui::GetCursorPosX();
            const float available = ImGui::GetContentRegionAvail().x;
            const float width = ImGui::CalcTextSize(cases[i].text).x;
            ImGui::TextAligned(cases[i].align, cases[i].text);
            // Measured from the cursor at the start of the line, in window coordinates, so the
            // window's position cancels out.
            offsets[i] = ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x - start;
            expected[i] = cases[i].align == ImGui::Left     ? 0
                          : cases[i].align == ImGui::Center ? available * 0.5f - width * 0.5f
                                                            : available - width - ImGui::GetStyle().ItemSpacing.x;
        }
    });
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(offsets[i], expected[i]) << "case " << i;
    EXPECT_LT(offsets[4], 0) << "a text wider than the line moves left";
    EXPECT_FLOAT_EQ(offsets[3], offsets[2]) << "any other value aligns right";
}

// The formatted ID must equal the ID of the first 499 characters and differ from the ID of all
// 600, which shows that formatting cuts the text there.
TEST_F(Widgets, AFormattedIdIsCutAt499Characters) {
    ImGuiID formatted = 0, cut = 0, whole = 0;
    const std::string text(600, 'x');
    window([&] {
        ImGui::PushID_formatted("%s", text.c_str());
        formatted = ImGui::GetID("item");
        ImGui::PopID();
        ImGui::PushID(text.substr(0, 499).c_str());
        cut = ImGui::GetID("item");
        ImGui::PopID();
        ImGui::PushID(text.c_str());
        whole = ImGui::GetID("item");
        ImGui::PopID();
    });
    EXPECT_EQ(formatted, cut);
    EXPECT_NE(formatted, whole);
}

// The width must reach the text width plus 20, or the display width less 5 if that is smaller, and
// never exceed the display less 5 in either axis: on a 1000-wide display, the 3000-character case
// must be exactly 995 wide.
TEST_F(Widgets, AWrappedTooltipFitsItsTextAndNeverOutgrowsTheWindow) {
    const std::string longText(3000, 'w');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {{"empty", ""}, {"short", "Short help"}, {"long", longText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing destroys the previous case's window, so each case lays out in a window of its
        // own.
        windows.clear();
        ImVec2 size, display;
        float textWidth = 0;
        window([&] {
            WrappedTooltip(c.text.c_str());
            display = ImGui::GetIO().DisplaySize;
            textWidth = ImGui::CalcTextSize(c.text.c_str()).x;
            if (ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00")) size = tooltip->Size;
        });
        // Two more frames let the tooltip's auto-fit settle; size holds the value read in the last
        // frame.
        host.runFrames(2);
        EXPECT_GE(size.x, std::min(display.x - 5, textWidth + 20));
        EXPECT_LE(size.x, display.x - 5);
        EXPECT_LE(size.y, display.y - 5);
    }
}

}  // namespace
