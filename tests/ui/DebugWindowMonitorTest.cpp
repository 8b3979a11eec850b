// The debug window's requirement nodes open during a descent while the real
// approach monitor judges the same requirements on its worker thread: the
// window evaluates copies taken under the profile lock (ThreadSanitizer
// stage) and shows their live values.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "InterfaceCapture.h"
#include "MonitorWindowSupport.h"
#include "rules/AircraftConfig.h"
#include "ui/DebugWindow.h"

using nlohmann::ordered_json;

namespace {

using namespace monitorwindows;

class DebugWindowDuringAnApproach : public MonitorWindowTest {
protected:
    void SetUp() override {
        MonitorWindowTest::SetUp();
        hostdata::defineFloat("debugtest/caution", 1);
        std::lock_guard<std::mutex> lock(profileMutex());
        *AircraftConfig::Instance() = AircraftConfig("A320", "Debug tests", false);
        AircraftConfig::Instance()->requirementGroups.clear();
        const ordered_json group = {
            {"name", "Approach"},
            {"requirements",
             {{{"name", "Sink rate"}, {"type", 1}, {"primaryCondition", "$debugtest/caution == 0"}},
              {{"name", "Speed"}, {"type", 2}, {"primaryCondition", "$sim/flightmodel/position/vh_ind_fpm > -1000"}}}}};
        AircraftConfig::Instance()->requirementGroups.emplace_back(group, false);
    }
    void TearDown() override {
        window.reset();
        MonitorWindowTest::TearDown();
        std::lock_guard<std::mutex> lock(profileMutex());
        AircraftConfig::Instance()->requirementGroups.clear();
    }

    // Presses a widget and runs the frame that takes the press.
    void press(std::initializer_list<const char*> path) {
        window->press(path);
        host().runFrames(1);
    }

    std::unique_ptr<Captured<DebugWindow>> window;
};

TEST_F(DebugWindowDuringAnApproach, OpenRequirementNodesShowLiveValuesWhileTheMonitorJudgesThem) {
    ApproachMonitor* monitor = ApproachMonitor::Instance();
    monitor->start();
    host().runFor(10.0);
    host().set("sim/flightmodel/position/vh_ind_fpm", -700);
    host().set("kelvo/glideward/position/altitude_agl_ft", 1200);
    ASSERT_TRUE(runUntil([&] { return monitor->completedPasses() > 0; }));

    window = std::make_unique<Captured<DebugWindow>>(WndMode::Free);
    XPLMSetWindowGeometry(window->GetWindowId(), 100, 1060, 900, 40);
    window->SetVisible(true);
    host().runFrames(3);
    window->clickTab(host(), "MyTabBar", "Status");
    host().runFrames(1);
    press({"MyTabBar", "Status", "Group: Approach###1"});
    press({"MyTabBar", "Status", "Group: Approach###1", "Sink rate###1"});
    press({"MyTabBar", "Status", "Group: Approach###1", "Speed###2"});

    // Frames with the nodes open while the worker runs pass after pass.
    const std::uint64_t passes = monitor->completedPasses();
    ASSERT_TRUE(runUntil([&] { return monitor->completedPasses() >= passes + 10; }));
    EXPECT_TRUE(window->drew("Primary Condition:0")) << window->drawn;
    EXPECT_TRUE(window->drew("Primary Condition:1"));
    EXPECT_TRUE(window->drew("Secondary Condition:1"));
    const auto messages = monitor->getMonitorMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Sink rate") << "the monitor judges the profile's own conditions as before";
}

}  // namespace
