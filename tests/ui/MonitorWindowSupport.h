// The live windows (approach monitor, touchdown indicator) built by their
// Instance() in a fresh headless simulator with the shared fonts, the
// components as new around each test, the general settings in the simulator
// folder and the recorder's live snapshot refreshed every frame; helpers that read the drawn screen, open a window's menu and
// list its buttons as a pilot finds them, and keep pictures in the build tree.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/ApproachMonitor.h"
#include "analysis/Recorder.h"
#include "analysis/TouchdownIndicator.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "imgui_internal.h"
#include "support/ComponentState.h"
#include "support/RunHostUntil.h"
#include "ui/WindowInstances.h"
#include "ui/XPImgWindow.h"

namespace monitorwindows {

inline simhost::Host& host() { return hostdata::host(); }

// An RGB colour as the screen holds it.
struct Rgb {
    int r, g, b;
};
inline Rgb rgbOf(const ImVec4& c) {
    return {static_cast<int>(c.x * 255 + 0.5f), static_cast<int>(c.y * 255 + 0.5f), static_cast<int>(c.z * 255 + 0.5f)};
}
inline bool near(const simhost::Pixel& p, const Rgb& c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

// Runs frames until the condition holds (a worker may have to answer in
// between); false after 30 s of real time.
template <typename Condition>
bool runUntil(Condition condition) {
    return gwtest::runHostUntil(host(), condition,
                                {gwtest::kFrameByFrame, std::chrono::microseconds(200), std::chrono::seconds(30)});
}

// One button of an open menu and the boxel at its centre.
struct MenuButton {
    std::string label;
    int x, y;
};

class MonitorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::resetAsPlugin();
        simRoot = host().simRoot();
        hostdata::defineBuiltinDatarefs();
        ASSERT_TRUE(XPImgWindowInit());
        gwtest::resetComponents();
        GeneralConfig::Instance()->init(simRoot + "/general.cfg");
        Recorder::Instance()->liveSnapshot.init({});
        host().addFrameHook([] { Recorder::Instance()->liveSnapshot.update(); });
        ApproachMonitor::Instance()->showHud = false;
    }
    void TearDown() override {
        ApproachMonitor::Instance()->stop();
        TouchdownIndicator::Instance()->stop();
        destroyWindows();
        XPImgWindowCleanup();
        gwtest::resetComponents();
        EXPECT_EQ(host().offMainThreadCalls(), std::vector<std::string>{});
        EXPECT_EQ(host().faults(), std::vector<std::string>{});
        hostdata::reset();
    }

    simhost::WindowView view(const ImgWindow& w) const { return *host().window(w.GetWindowId()); }

    // Draws the screen and keeps the window's picture in the build tree for a
    // person to look at.
    void drawAndKeep(const ImgWindow& w, const std::string& name) {
        host().drawWindows();
        const std::filesystem::path folder = GW_PICTURES_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(host().writeWindowPng(w.GetWindowId(), (folder / (name + ".png")).string()));
    }

    // Rows (window y from the top) whose pixels inside the frame hold the
    // colour, and the leftmost and rightmost window x of those pixels.
    struct Band {
        int firstRow = -1, lastRow = -1, minX = 1 << 20, maxX = -1;
        int pixels = 0;
        double centre() const { return (minX + maxX) / 2.0; }
    };
    Band band(const simhost::WindowView& v, const Rgb& colour, int tolerance) const {
        Band b;
        const int width = v.right - v.left, height = v.top - v.bottom;
        for (int y = 8; y < height - 8; ++y)
            for (int x = 8; x < width - 8; ++x)
                if (near(host().pixel(v.left + x, v.top - 1 - y), colour, tolerance)) {
                    if (b.firstRow < 0) b.firstRow = y;
                    b.lastRow = y;
                    b.minX = std::min(b.minX, x);
                    b.maxX = std::max(b.maxX, x);
                    ++b.pixels;
                }
        return b;
    }

    // Input to the window as a pilot gives it: through the screen, or straight
    // to the window's callbacks when it is in VR (not on the screen).
    void press(const ImgWindow& w, int x, int y, bool right = false) {
        if (!view(w).inVR) {
            host().click(x, y, right);
            return;
        }
        host().mouseClick(w.GetWindowId(), x, y, xplm_MouseDown, right);
        host().runFrames(1);
        host().mouseClick(w.GetWindowId(), x, y, xplm_MouseUp, right);
        host().runFrames(1);
    }
    void hover(const ImgWindow& w, int x, int y) {
        if (view(w).inVR)
            host().cursor(w.GetWindowId(), x, y);
        else
            host().moveMouse(x, y);
        host().runFrames(1);
    }

    // Right-clicks into the window and lists the buttons of the menu that
    // opens, top to bottom, as the mouse finds them: a button the window does
    // not show (cut off at its edge) is not listed. The window's interface
    // context is the current one after its frames (it is the only one drawn).
    std::vector<MenuButton> openMenu(const ImgWindow& w, const std::vector<std::string>& labels) {
        const simhost::WindowView v = view(w);
        press(w, v.left + 30, v.top - 12, true);
        host().runFrames(2);  // the menu's first frame sizes it unseen
        ImGuiContext& g = *GImGui;
        std::vector<MenuButton> buttons;
        if (g.OpenPopupStack.empty() || !g.OpenPopupStack.back().Window) return buttons;
        ImGuiWindow* menu = g.OpenPopupStack.back().Window;
        const ImGuiStyle& style = g.Style;
        const float rowHeight = g.FontSize + 2 * style.FramePadding.y;
        const ImGuiID seed = menu->IDStack.back();
        for (int row = 0; row < 8; ++row) {
            const float y = menu->Pos.y + style.WindowPadding.y + row * (rowHeight + style.ItemSpacing.y) + rowHeight / 2;
            const int bx = view(w).left + static_cast<int>(menu->Pos.x + style.WindowPadding.x + 6);
            const int by = view(w).top - static_cast<int>(y);
            if (by <= view(w).bottom) break;  // beyond the window's edge: out of reach
            hover(w, bx, by);
            std::string found;
            for (const std::string& label : labels)
                if (g.HoveredId != 0 && g.HoveredId == ImHashStr(label.c_str(), 0, seed)) found = label;
            if (found.empty() || (!buttons.empty() && buttons.back().label == found)) break;
            buttons.push_back({found, bx, by});
        }
        return buttons;
    }
    static std::vector<std::string> labelsOf(const std::vector<MenuButton>& buttons) {
        std::vector<std::string> result;
        for (const MenuButton& b : buttons) result.push_back(b.label);
        return result;
    }
    static bool menuOpen() { return !GImGui->OpenPopupStack.empty(); }

    std::string simRoot;
};

}  // namespace monitorwindows
