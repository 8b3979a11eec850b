// The settings window in the headless simulator, in the profile tests'
// simulator folder (the test code is the plug-in, with the shipped default
// profile): settings and an aircraft profile written as files, and the
// pilot's clicks and keys delivered through the host to the controls the
// window drew.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ControlClicks.h"
#include "InterfaceCapture.h"
#include "LogWatch.h"
#include "RequestQueueAccess.h"
#include "TestFiles.h"
#include "core/GeneralConfig.h"
#include "online/ManagedSendHTTP.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/ProfileTestSupport.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"
#include "ui/PreferencesWidgets.h"
#include "ui/PreferencesWindow.h"
#include "ui/WindowInstances.h"

namespace fs = std::filesystem;

constexpr const char* kSettingsFile = "./Output/preferences/Glideward/general.cfg";
constexpr const char* kProfileFile = "./Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg";
constexpr const char* kUserID = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The icons in the window's labels.
#define ICON_SAVE "\uf0c7"
#define REQUIREMENT_UP "\uf062##requirementUp"
#define REQUIREMENT_DOWN "\uf063##requirementDown"
#define CHECK_HEIGHT_UP "\uf062##checkHeightUp"
#define CHECK_HEIGHT_DOWN "\uf063##checkHeightDown"

class PreferencesTest : public SimulatorFolderTest {
protected:
    void SetUp() override {
        SimulatorFolderTest::SetUp();
        fs::create_directories(kProfileFolder);
        gwtest::resetComponents();
        GeneralConfig::Instance()->init(kSettingsFile);
        *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
        writeSettings({});
        ASSERT_TRUE(XPImgWindowInit());
        prefs::trackControls(&spots);
    }
    void TearDown() override {
        window.reset();
        destroyWindows();
        prefs::trackControls(nullptr);
        XPImgWindowCleanup();
        gwtest::resetComponents();
        EXPECT_EQ(host.offMainThreadCalls(), std::vector<std::string>{});
        EXPECT_EQ(host.faults(), std::vector<std::string>{});
        SimulatorFolderTest::TearDown();
    }

    // Requests the window queued stay unsent: nothing here starts the queue.
    static void forgetRequests() { RequestQueueAccess::clear(); }

    // The settings file: online mode off and a fixed user ID, then `extra`.
    static void writeSettings(const nlohmann::json& extra) {
        nlohmann::json settings = {{"online_mode", false}, {"userID", kUserID}};
        if (extra.is_object()) settings.update(extra);
        writeFile(kSettingsFile, settings.dump(4));
    }
    static nlohmann::json readJson(const std::string& file) { return nlohmann::json::parse(readFile(file)); }
    // The aircraft profile file: the default profile with `changes` merged in.
    static void writeProfile(const nlohmann::json& changes) {
        nlohmann::json profile = nlohmann::json::parse(readFile(std::string(GW_SOURCE_DIR) + "/rules/default_profile.gwcfg"));
        profile["acf"] = {{"icao", "B738"}, {"author", "Zibo"}};
        if (changes.is_object()) profile.merge_patch(changes);
        writeFile(kProfileFile, profile.dump(4));
    }

    // Builds the window, opens it as the menu does and lays it out.
    PreferencesWindow& open() {
        window = std::make_unique<PreferencesWindow>(WndMode::Centered);
        window->show(true);
        host.runFrames(2);
        return *window;
    }
    // The same with a window whose drawn texts the test reads.
    Captured<PreferencesWindow>& openCaptured() {
        auto built = std::make_unique<Captured<PreferencesWindow>>(WndMode::Centered);
        Captured<PreferencesWindow>& captured = *built;
        window = std::move(built);
        window->show(true);
        host.runFrames(2);
        return captured;
    }
    simhost::WindowView view() const { return *host.window(window->GetWindowId()); }

    bool drawn(const std::string& label) const { return spots.count(label) > 0; }
    // The boxel at the centre of a control the last frame drew.
    std::pair<int, int> boxel(const std::string& label, float dx = 0.5f) const {
        return gwtest::controlBoxel(view(), spots, label, dx);
    }
    // Clicks a control as the pilot does; a control the window did not draw fails the test.
    void click(const std::string& label, float dx = 0.5f) {
        gwtest::clickControl(host, window->GetWindowId(), spots, label, dx);
    }
    // Clicks into a text field, selects what it holds and types over it.
    void typeInto(const std::string& label, const std::string& text) {
        click(label, 0.1f);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host.typeKey('a', XPLM_VK_A, xplm_ControlFlag));
        if (text.empty()) {
            ASSERT_TRUE(host.typeKey(8, XPLM_VK_BACK, 0));
        } else {
            ASSERT_TRUE(host.typeText(text));
        }
        host.runFrames(1);
    }
    // Clicks somewhere neutral, so that a text field gives its text back.
    void clickAway() {
        host.click(view().left + 2, view().bottom + 2);
        host.runFrames(1);
    }
    void selectTab(const char* tab) {
        click(tab);
        host.runFrames(1);
    }
    // The colour the last drawing left at the left end of a control.
    simhost::Pixel colourOf(const std::string& label) {
        host.moveMouse(view().left + 2, view().bottom + 2);
        host.runFrames(1);
        host.drawWindows();
        const auto [x, y] = boxel(label, 0.0f);
        return host.pixel(x + 3, y);
    }
    static bool isUnsavedRed(const simhost::Pixel& p) { return p.r > 80 && p.r < 120 && p.g < 10 && p.b < 10; }

    prefs::ControlSpots spots;
    std::unique_ptr<PreferencesWindow> window;
};
