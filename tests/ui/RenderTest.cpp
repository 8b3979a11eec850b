// A window's frame drawn into the host's screen: shapes land on the boxels
// they belong to, the scissor clips at the window's edge and skips an empty
// clip rectangle, a list past the 65,536 vertices of 16-bit indices is drawn
// whole, and text is drawn with the shared font texture.
#include "WindowTestSupport.h"

namespace {

class Render : public WindowTest {
protected:
    // Shows the window with an interface that draws on the foreground list
    // (clipped to the whole window) and draws the screen.
    void drawOnForeground(TestWindow& w, std::function<void(ImDrawList*)> draw) {
        w.body = [draw] { draw(ImGui::GetForegroundDrawList()); };
        showAndLayOut(w);
        host.drawWindows();
    }
};

const simhost::Pixel kRed{255, 0, 0, 255};
const simhost::Pixel kGreen{0, 255, 0, 255};
const simhost::Pixel kBlack{0, 0, 0, 255};

TEST_F(Render, AColouredRectangleLandsOnTheBoxelsItBelongsTo) {
    TestWindow& w = decorated({100, 700, 500, 300});
    drawOnForeground(w, [](ImDrawList* list) {
        list->AddRectFilled(ImVec2(20, 30), ImVec2(60, 50), IM_COL32(255, 0, 0, 255));
    });
    // Window x 20..59 is boxel 120..159; window y 30..49 is boxel 670 down to 651.
    for (const auto& [x, y] : {std::pair{120, 650}, {159, 669}, {140, 660}}) EXPECT_EQ(host.pixel(x, y), kRed) << x << "," << y;
    for (const auto& [x, y] : {std::pair{119, 660}, {160, 660}, {140, 649}, {140, 670}})
        EXPECT_NE(host.pixel(x, y), kRed) << x << "," << y;
}

TEST_F(Render, TheScissorClipsAtTheWindowsEdge) {
    TestWindow& w = decorated({100, 700, 500, 300});
    drawOnForeground(w, [](ImDrawList* list) {
        list->AddRectFilled(ImVec2(-100, -100), ImVec2(1000, 1000), IM_COL32(0, 255, 0, 255));
    });
    for (const auto& [x, y] : {std::pair{100, 300}, {499, 699}, {100, 699}, {499, 300}})
        EXPECT_EQ(host.pixel(x, y), kGreen) << x << "," << y;
    for (const auto& [x, y] : {std::pair{99, 500}, {500, 500}, {300, 299}, {300, 700}})
        EXPECT_EQ(host.pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(Render, AnEmptyOrTurnedOverClipRectangleDrawsNothing) {
    TestWindow& w = decorated({100, 700, 500, 300});
    drawOnForeground(w, [](ImDrawList* list) {
        // Each empty command follows one clipped to the whole window, so that
        // a scissor that failed to be set would leave that one in force.
        list->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32(255, 0, 0, 255));
        list->PushClipRect(ImVec2(200, 200), ImVec2(250, 250));
        list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 400), IM_COL32(0, 255, 0, 255));
        list->PopClipRect();
        // Turn that clip rectangle over, as a rectangle gone wrong would be.
        for (ImDrawCmd& cmd : list->CmdBuffer)
            if (cmd.ClipRect.x == 200) std::swap(cmd.ClipRect.x, cmd.ClipRect.z);
        list->AddRectFilled(ImVec2(10, 0), ImVec2(20, 10), IM_COL32(255, 0, 0, 255));
        list->PushClipRect(ImVec2(300, 300), ImVec2(300, 350));
        list->AddRectFilled(ImVec2(0, 0), ImVec2(400, 400), IM_COL32(0, 255, 0, 255));
        list->PopClipRect();
        list->AddRectFilled(ImVec2(390, 390), ImVec2(400, 400), IM_COL32(255, 0, 0, 255));
    });
    EXPECT_EQ(host.pixel(105, 695), kRed);
    EXPECT_EQ(host.pixel(115, 695), kRed);
    EXPECT_EQ(host.pixel(495, 305), kRed);
    for (int x = 100; x < 500; x += 7)
        for (int y = 300; y < 700; y += 7) ASSERT_NE(host.pixel(x, y), kGreen) << x << "," << y;
}

TEST_F(Render, AListPastTheReachOf16BitIndicesDrawsItsLastItemWhereItBelongs) {
    TestWindow& w = decorated({100, 700, 500, 300});
    int vertices = 0;
    drawOnForeground(w, [&](ImDrawList* list) {
        // 17,000 green rectangles of 4 vertices on one spot, then a red one:
        // its vertices lie past the 65,536 that 16-bit indices reach.
        for (int i = 0; i < 17000; ++i) list->AddRectFilled(ImVec2(20, 30), ImVec2(60, 50), IM_COL32(0, 255, 0, 255));
        list->AddRectFilled(ImVec2(100, 30), ImVec2(140, 50), IM_COL32(255, 0, 0, 255));
        vertices = list->VtxBuffer.Size;
    });
    ASSERT_GT(vertices, 65536);
    // The boxels as in the first test: window x 100..139 is boxel 200..239.
    EXPECT_EQ(host.pixel(140, 660), kGreen);
    for (const auto& [x, y] : {std::pair{200, 650}, {239, 669}, {220, 660}})
        EXPECT_EQ(host.pixel(x, y), kRed) << x << "," << y;
    for (const auto& [x, y] : {std::pair{199, 660}, {240, 660}, {220, 649}, {220, 670}})
        EXPECT_NE(host.pixel(x, y), kRed) << x << "," << y;
}

// Pixels of the screen rectangle of an item that are much brighter than the
// window's background: glyphs drawn from the font texture.
int brightPixels(simhost::Host& host, const simhost::WindowView& v, const ItemSpot& item) {
    int bright = 0;
    for (int x = v.left + static_cast<int>(item.min.x); x < v.left + static_cast<int>(item.max.x); ++x)
        for (int y = v.top - static_cast<int>(item.max.y); y < v.top - static_cast<int>(item.min.y); ++y)
            bright += host.pixel(x, y).r > 150;
    return bright;
}

TEST_F(Render, TextAndIconsAreDrawnFromTheSharedFontTexture) {
    TestWindow& w = decorated({100, 700, 500, 300});
    ItemSpot text, icon, missing;
    w.body = [&] {
        ImGui::TextUnformatted("WAVE");
        text = lastItem();
        ImGui::TextUnformatted("\uf2d0");  // window-maximize, in the atlas
        icon = lastItem();
        ImGui::TextUnformatted("\uf000");  // glass-martini: not in the atlas
        missing = lastItem();
    };
    showAndLayOut(w);
    host.drawWindows();
    EXPECT_GT(brightPixels(host, view(w), text), 40);
    EXPECT_GT(brightPixels(host, view(w), icon), 40);
    EXPECT_EQ(text.max.y - text.min.y, 16) << "the 16 px text font";
    EXPECT_EQ(view(w).left, 100);
    (void)missing;
}

}  // namespace
