// A plug-in window whose frames a test can read and drive: the texts its
// interface drew in the last frame (Dear ImGui's log of rendered text), the
// clipboard of its own interface, presses of its widgets by their ID path
// (as the keyboard would press them) and mouse clicks on its tabs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "WindowTestSupport.h"
#include "simhost/Host.h"
#include "ui/WindowInstances.h"

template <typename Window>
class Captured : public Window {
public:
    using Window::Window;

    void buildInterface() override {
        context = ImGui::GetCurrentContext();
        ImGui::LogToBuffer(0);  // 0: logging opens no tree node by itself
        Window::buildInterface();
        drawn = context->LogBuffer.c_str();
        ImGui::LogFinish();
        ++frames;
    }

    bool drew(const std::string& text) const { return drawn.find(text) != std::string::npos; }

    // The ID of a widget whose labels (tab bar, tab, tree nodes …, the widget)
    // lead to it from the window.
    ImGuiID idOf(std::initializer_list<const char*> path) const {
        ImGuiID id = ImHashStr(this->GetWindowTitle().c_str());
        for (const char* label : path) id = ImHashStr(label, 0, id);
        return id;
    }
    // The ID of a widget inside a child region of the window.
    ImGuiID idInChild(std::initializer_list<const char*> pathToChild, const char* label) const {
        char name[256];
        ImFormatString(name, sizeof name, "%s/%s_%08X", this->GetWindowTitle().c_str(),
                       *(pathToChild.end() - 1), idOf(pathToChild));
        return ImHashStr(label, 0, ImHashStr(name));
    }

    // A child region of the window as its last frame left it (null when it
    // was not built).
    ImGuiWindow* childWindow(std::initializer_list<const char*> pathToChild) {
        char name[256];
        ImFormatString(name, sizeof name, "%s/%s_%08X", this->GetWindowTitle().c_str(),
                       *(pathToChild.end() - 1), idOf(pathToChild));
        ImGuiWindow* child = nullptr;
        inContext([&] { child = ImGui::FindWindowByName(name); });
        return child;
    }

    // Presses the widget in the next frame (a button is pressed, a tree node
    // toggles).
    void press(ImGuiID id) {
        inContext([&] { ImGui::ActivateItem(id); });
    }
    void press(std::initializer_list<const char*> path) { press(idOf(path)); }

    // Clicks a widget of the window itself (not of a child region) with the
    // mouse. Its place comes from a frame in which it holds the navigation
    // focus: Dear ImGui then notes its rectangle.
    void clickItem(simhost::Host& host, std::initializer_list<const char*> path) {
        ImGuiWindow* own = nullptr;
        const ImGuiID id = idOf(path);
        inContext([&] {
            own = ImGui::FindWindowByName(this->GetWindowTitle().c_str());
            ASSERT_NE(own, nullptr);
            ImGui::SetFocusID(id, own);
        });
        host.runFrames(1);
        ImRect item;
        inContext([&] {
            ASSERT_EQ(context->NavId, id) << "the widget was not built";
            item = own->NavRectRel[0];
            item.Translate(own->Pos);
        });
        int left, top, right, bottom;
        XPLMGetWindowGeometry(this->GetWindowId(), &left, &top, &right, &bottom);
        const ImVec2 middle = item.GetCenter();
        host.click(left + static_cast<int>(middle.x), top - static_cast<int>(middle.y));
    }

    // Clicks the tab with the mouse, as the pilot would.
    void clickTab(simhost::Host& host, const char* tabBar, const char* label) {
        ImRect bar;
        float middle = -1;
        inContext([&] {
            ImGuiTabBar* tabs = context->TabBars.GetByKey(idOf({tabBar}));
            ASSERT_NE(tabs, nullptr);
            bar = tabs->BarRect;
            const ImGuiID tab = idOf({tabBar, label});
            for (const ImGuiTabItem& item : tabs->Tabs)
                if (item.ID == tab) middle = bar.Min.x + item.Offset + item.Width / 2;
        });
        ASSERT_GE(middle, 0) << "no tab " << label;
        int left, top, right, bottom;
        XPLMGetWindowGeometry(this->GetWindowId(), &left, &top, &right, &bottom);
        host.click(left + static_cast<int>(middle), top - static_cast<int>((bar.Min.y + bar.Max.y) / 2));
    }

    // The labels of the tabs the tab bar holds, in order.
    std::vector<std::string> tabLabels(const char* tabBar) {
        std::vector<std::string> labels;
        inContext([&] {
            ImGuiTabBar* tabs = context->TabBars.GetByKey(idOf({tabBar}));
            ASSERT_NE(tabs, nullptr);
            for (const ImGuiTabItem& item : tabs->Tabs) labels.push_back(tabs->GetTabName(&item));
        });
        return labels;
    }

    std::string clipboard() {
        std::string text;
        inContext([&] {
            const char* held = ImGui::GetClipboardText();
            text = held ? held : "";
        });
        return text;
    }

    std::string drawn;
    ImGuiContext* context = nullptr;
    int frames = 0;

private:
    template <typename Body>
    void inContext(Body&& body) {
        ASSERT_NE(context, nullptr) << "the window has not built a frame yet";
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context);
        body();
        ImGui::SetCurrentContext(previous);
    }
};

// Where the windows' pictures are kept for a person to look at: renders/ in
// the build folder.
inline std::string renderPath(const std::string& name) {
    std::filesystem::create_directories(GW_RENDER_DIR);
    return std::string(GW_RENDER_DIR) + "/" + name + ".png";
}

// Pixels of the last drawn screen inside a window's rectangle that pass a test.
template <typename Test>
int countPixels(simhost::Host& host, XPLMWindowID window, Test&& test) {
    const simhost::WindowView v = *host.window(window);
    int n = 0;
    for (int x = v.left; x < v.right; ++x)
        for (int y = v.bottom; y < v.top; ++y) n += test(host.pixel(x, y));
    return n;
}

// Resets what the debug, splash and welcome windows read: the process-wide
// components and the splash's marquee.
void resetWindowInputs();

// A fixture for one captured window that the test builds; it is destroyed
// before the host, with the process-wide windows, and the windows' inputs are
// reset around every test.
template <typename Window>
class CapturedWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        resetWindowInputs();
    }
    void TearDown() override {
        window.reset();
        destroyWindows();
        resetWindowInputs();
        WindowTest::TearDown();
    }

    std::unique_ptr<Captured<Window>> window;
};
