// The right-click menus of the approach-monitor and touchdown-indicator
// windows, clicked through the headless simulator: the buttons each offers
// (outside VR, with and without a saved position, in VR), every button within
// reach of the mouse, and what CLOSE, SAVE, RESET and the cancel button do to
// the window, its flags and the general settings on disk.
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "MonitorWindowSupport.h"
#include "ui/HUDWindow.h"
#include "ui/TouchdownIndicatorWindow.h"

namespace {

using namespace monitorwindows;

// One of the two windows, seen through what the menu touches.
struct LiveWindow {
    const char* name;
    // Each call reads Instance() again, so the entry reaches whichever window currently exists
    // rather than holding one fixed object.
    std::function<XPImgWindow&()> window;
    // The flag is passed on as given, and openedByHand reports it back afterwards.
    std::function<void(bool)> show;
    std::function<bool()> openedByHand;
    // A pointer to a member of GeneralConfig, applied to the singleton with ->*, so one test body
    // can set and read either window's saved place.
    std::optional<WndRect> GeneralConfig::*saved;
    // The key under which savedEntry looks for this window in general.cfg.
    const char* settingsKey;
    std::string close;
    // The cancel label differs between the two windows ("Cancel" against "CANCEL"), so it is kept
    // per window.
    std::string cancel;
    // The fields run left, top, right, bottom: 830 + 1090 and 835 + 1085 both halve to 960, the
    // middle of the screen, and the bottom is only a placeholder that topEdge zeroes.
    WndRect defaultPlace;  // on the 1920 x 1080 screen; the height follows the content
};

const LiveWindow kWindows[] = {
    {"approach monitor", [] () -> XPImgWindow& { return *HUDWindow::Instance(); },
     [](bool byHand) { HUDWindow::Instance()->show(byHand); }, [] { return HUDWindow::Instance()->openedByHand; },
     &GeneralConfig::approachMonitorPos, "approachMonitor", "CLOSE approach monitor", "Cancel",
     {830, 1030, 1090, 1020}},
    {"touchdown indicator", [] () -> XPImgWindow& { return *TouchdownIndicatorWindow::Instance(); },
     [](bool byHand) { TouchdownIndicatorWindow::Instance()->show(byHand); },
     [] { return TouchdownIndicatorWindow::Instance()->openedByHand; }, &GeneralConfig::touchdownIndicatorPos,
     "touchdownIndicator", "CLOSE touchdown indicator", "CANCEL", {835, 980, 1085, 970}},
};

// Its left of 200 differs from both defaults, so a window opened here is told apart from one
// opened at its default place.
const WndRect kSavedPlace{200, 700, 460, 680};

class LiveWindowMenuTest : public MonitorWindowTest {
protected:
    std::vector<std::string> allLabels(const LiveWindow& lw) const {
        // Candidates only: openMenu lists just the labels the mouse finds, so a button the menu
        // does not offer is left out rather than reported.
        return {lw.close, "SAVE position", "RESET position", lw.cancel};
    }
    std::vector<MenuButton> openMenu(const LiveWindow& lw) {
        return MonitorWindowTest::openMenu(lw.window(), allLabels(lw));
    }
    // Presses the button at the centre found by openMenu; a missing label adds a failure but lets
    // the test go on.
    void pressButton(const LiveWindow& lw, const std::vector<MenuButton>& buttons, const std::string& label) {
        for (const MenuButton& b : buttons)
            if (b.label == label) {
                press(lw.window(), b.x, b.y);
                // One frame lets the press take effect before the caller checks the window.
                host().runFrames(1);
                return;
            }
        ADD_FAILURE() << "no button " << label;
    }
    // The window's entry of the general settings file as written.
    nlohmann::ordered_json savedEntry(const LiveWindow& lw) const {
        std::ifstream in(simRoot + "/general.cfg");
        // With no file written, a null entry comes back, which the callers' is_object checks
        // reject.
        if (!in) return nullptr;
        std::stringstream text;
        text << in.rdbuf();
        const auto document = nlohmann::ordered_json::parse(text.str());
        // A missing key also yields null.
        return document.value(lw.settingsKey, nlohmann::ordered_json());
    }
    // Zeroes the bottom because the height follows the content, and an open menu can make it
    // taller, so comparisons cover only left, top and right.
    static WndRect topEdge(WndRect r) {
        r.bottom = 0;
        return r;
    }
};

// (window, VR, saved position) -> the buttons, top to bottom.
TEST_F(LiveWindowMenuTest, TheMenuOffersItsButtonsInOrderAndAllWithinReach) {
    for (const LiveWindow& lw : kWindows) {
        const struct {
            const char* what;
            bool vr;
            bool saved;
            std::vector<std::string> buttons;
        } rows[] = {
            {"no saved position", false, false, {lw.close, "SAVE position", lw.cancel}},
            {"a saved position", false, true, {lw.close, "SAVE position", "RESET position", lw.cancel}},
            {"in VR", true, true, {lw.close, lw.cancel}},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(lw.name) + ", " + r.what);
            host().set("sim/graphics/VR/enabled", r.vr ? 1 : 0);
            // Clears or sets the saved place before showing, since the RESET button appears only
            // when one exists.
            GeneralConfig::Instance()->*lw.saved = r.saved ? std::optional<WndRect>(kSavedPlace) : std::nullopt;
            lw.show(true);
            host().runFrames(2);
            ASSERT_EQ(view(lw.window()).inVR, r.vr);
            EXPECT_EQ(labelsOf(openMenu(lw)), r.buttons);
            // A picture is kept only for the full four-button menu outside VR.
            if (!r.vr && r.saved) drawAndKeep(lw.window(), std::string(lw.settingsKey) + "-menu");
            // The cancel button closes the menu and changes nothing.
            pressButton(lw, openMenu(lw), lw.cancel);
            EXPECT_FALSE(menuOpen());
            EXPECT_TRUE(lw.window().GetVisible());
            // Cancel must write nothing, so general.cfg must still be absent from the simulator
            // folder.
            EXPECT_FALSE(std::ifstream(simRoot + "/general.cfg").good()) << "nothing saved";
            // Hidden again, so the next row shows the window from scratch.
            lw.window().SetVisible(false);
        }
        // VR is switched off so the next window starts outside it.
        host().set("sim/graphics/VR/enabled", 0);
    }
}

TEST_F(LiveWindowMenuTest, CloseHidesTheWindowAndMarksOnlyAnAutomaticShowingAsClosedByThePilot) {
    for (const LiveWindow& lw : kWindows) {
        for (const bool byHand : {false, true}) {
            SCOPED_TRACE(std::string(lw.name) + (byHand ? ", opened by hand" : ", shown automatically"));
            // closedByUser belongs to the approach monitor alone, so it is cleared before every
            // pass, including the touchdown indicator's.
            HUDWindow::Instance()->closedByUser = false;
            lw.show(byHand);
            host().runFrames(2);
            pressButton(lw, openMenu(lw), lw.close);
            EXPECT_FALSE(lw.window().GetVisible());
            EXPECT_FALSE(lw.openedByHand());
            const bool hud = &lw.window() == HUDWindow::Instance();
            // Only the approach monitor shown automatically marks it; closing by hand, or closing
            // the touchdown indicator, leaves it false.
            EXPECT_EQ(HUDWindow::Instance()->closedByUser, hud && !byHand);
        }
    }
}

TEST_F(LiveWindowMenuTest, SaveKeepsWhereThePilotMovedTheWindowAndItOpensThereAgain) {
    for (const LiveWindow& lw : kWindows) {
        SCOPED_TRACE(lw.name);
        lw.show(false);
        host().runFrames(2);
        simhost::WindowView v = view(lw.window());
        EXPECT_EQ(topEdge({v.left, v.top, v.right, v.bottom}), topEdge(lw.defaultPlace));
        // Dragged anywhere in the window: 300 boxels left, 200 down.
        host().mouseDown(v.left + 20, v.top - 8);
        // The mouse grabs the window 20 right and 8 below its top-left corner, then moves to -280
        // and -208 from that corner: 300 left and 200 down, so a default left of 830 becomes 530.
        host().mouseDrag(v.left - 280, v.top - 208);
        host().mouseUp(v.left - 280, v.top - 208);
        host().runFrames(2);
        const WndRect moved = lw.window().GetCurrentWindowGeometry();
        EXPECT_EQ(moved.left, lw.defaultPlace.left - 300);

        pressButton(lw, openMenu(lw), "SAVE position");
        EXPECT_FALSE(menuOpen());
        // SAVE is pressed while the menu is still open.
        ASSERT_TRUE((GeneralConfig::Instance()->*lw.saved).has_value());
        // Saved while the open menu held the window taller: the height follows the content anyway.
        EXPECT_EQ(topEdge(*(GeneralConfig::Instance()->*lw.saved)), topEdge(moved));
        const auto entry = savedEntry(lw);
        ASSERT_TRUE(entry.is_object()) << entry.dump();
        EXPECT_EQ(entry["pos"]["left"], moved.left) << entry.dump();

        lw.window().SetVisible(false);
        // Shown automatically after hiding, the window must reopen at the saved place within one
        // frame.
        lw.show(false);
        host().runFrames(1);
        v = view(lw.window());
        EXPECT_EQ(v.left, moved.left);
        EXPECT_EQ(v.top, moved.top);
        lw.window().SetVisible(false);
    }
}

TEST_F(LiveWindowMenuTest, ResetOnAWindowOpenedByHandKeepsItOpenAtTheDefaultPlace) {
    for (const LiveWindow& lw : kWindows) {
        SCOPED_TRACE(lw.name);
        // The saved place is set before showing, so the window first opens at left 200.
        GeneralConfig::Instance()->*lw.saved = kSavedPlace;
        lw.show(true);
        host().runFrames(2);
        EXPECT_EQ(view(lw.window()).left, kSavedPlace.left);

        pressButton(lw, openMenu(lw), "RESET position");
        // A further frame lets the window move back to its default place.
        host().runFrames(1);
        EXPECT_TRUE(lw.window().GetVisible());
        EXPECT_TRUE(lw.openedByHand());
        const simhost::WindowView v = view(lw.window());
        EXPECT_EQ(topEdge({v.left, v.top, v.right, v.bottom}), topEdge(lw.defaultPlace));
        EXPECT_FALSE((GeneralConfig::Instance()->*lw.saved).has_value());
        const auto entry = savedEntry(lw);
        // The file is still written with the window's object, but its pos is either gone or null.
        EXPECT_TRUE(entry.is_object() && (!entry.contains("pos") || entry["pos"].is_null())) << entry.dump();
        lw.window().SetVisible(false);
    }
}

}  // namespace
