// Windows of the plug-in's window framework, built in this process and hosted
// by the headless simulator: a fresh host in a temporary simulator folder (the
// simulator's font linked in), the shared fonts built, and a test window whose
// interface is whatever the test gives it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "simhost/Host.h"
#include "ui/XPImgWindow.h"

class TestWindow : public XPImgWindow {
public:
    using XPImgWindow::XPImgWindow;
    ~TestWindow() override {
        if (destroyed) *destroyed = true;
    }

    void buildInterface() override {
        ++frames;
        if (body) body();
    }
    bool onShow() override {
        ++onShowCalls;
        return showAllowed;
    }
    using ImgWindow::SetWindowGeometry;

    std::function<void()> body;
    int frames = 0;
    int onShowCalls = 0;
    bool showAllowed = true;
    bool* destroyed = nullptr;
};

// The boxel at the centre of the last item a window's interface built, which
// the interface records with rememberItem().
struct ItemSpot {
    ImVec2 min, max;
    int boxelX(const simhost::WindowView& w) const { return w.left + static_cast<int>((min.x + max.x) / 2); }
    int boxelY(const simhost::WindowView& w) const { return w.top - static_cast<int>((min.y + max.y) / 2); }
};

inline ItemSpot lastItem() { return ItemSpot{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        simRoot = host.makeTemporarySimRoot();
        host.addInProcessPlugin({simRoot + "/Resources/plugins/Test/lin_x64/Test.xpl", "Test", "test.windows", "", {}});
        if (withFonts) {
            ASSERT_TRUE(XPImgWindowInit());
        }
    }
    void TearDown() override {
        windows.clear();
        XPImgWindowCleanup();
        EXPECT_EQ(host.offMainThreadCalls(), std::vector<std::string>{});
        EXPECT_EQ(host.faults(), std::vector<std::string>{});
        host.reset();
    }

    // A decorated window in the floating-windows layer at a usable rectangle:
    // it starts floating there.
    TestWindow& decorated(WndRect rect = WndRect{100, 700, 500, 300}, WndMode mode = WndMode::Centered) {
        windows.push_back(std::make_unique<TestWindow>(mode, WndStyle::Decorated, rect));
        return *windows.back();
    }
    // A window with the given SDK decoration and layer, placed as given.
    TestWindow& withDecoration(int decoration, WndRect rect, WndMode mode = WndMode::Free, int layer = 1) {
        windows.push_back(std::make_unique<TestWindow>(mode, decoration, layer, rect));
        return *windows.back();
    }

    simhost::WindowView view(const ImgWindow& w) const { return *host.window(w.GetWindowId()); }

    // Shows the window and runs one frame, which lays its interface out.
    void showAndLayOut(TestWindow& w) {
        w.SetVisible(true);
        host.runFrames(1);
    }

    simhost::Host& host = simhost::Host::instance();
    std::string simRoot;
    bool withFonts = true;
    std::vector<std::unique_ptr<TestWindow>> windows;
};
