// The main thread's reads of the process-wide aircraft profile against a worker
// that holds the profile lock while it evaluates the profile in place (as the
// approach monitor's worker does): the main object's every-second comparison
// and the settings window's reload wait for the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PluginInProcess.h"
#include "core/Glideward.h"
#include "rules/AircraftConfig.h"
#include "ui/PreferencesWindow.h"

namespace fs = std::filesystem;

namespace {

// Long enough that a main thread which does not wait for the lock is done
// long before the worker lets go of it.
constexpr auto kHeld = std::chrono::milliseconds(300);

class ShellLockTest : public PluginInProcessTest {
protected:
    void SetUp() override {
        PluginInProcessTest::SetUp();
        fs::create_directories("Output/preferences/Glideward/aircraftConfigs");
        std::ofstream("Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg")
            << R"({"enabled": false, "acf": {"icao": "B738", "author": "Zibo"},
                  "speed": {"taxi": 12}, "checkHeights": [], "requirementGroups": []})";
        host.setText("sim/aircraft/view/acf_ICAO", "B738");
        host.setText("sim/aircraft/view/acf_author", "Zibo");
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        ASSERT_TRUE(plugin.enable());
        host.runFor(4.5);  // the aircraft's profile is read
        ASSERT_TRUE(host.logContains("Aircraft change detected:_by_->B738_by_Zibo;"));
        ASSERT_EQ(AircraftConfig::Instance()->taxiSpeed, 12);
    }
    void TearDown() override {
        PluginInProcessTest::TearDown();
        PreferencesWindow::Instance()->SetVisible(false);
    }

    // Runs `whileHeld` on a worker that holds the profile lock, and `onMain` on
    // this thread once the worker has it. The worker holds it for kHeld, then
    // runs `beforeRelease`.
    static void againstAWorkerHoldingTheLock(const std::function<void()>& whileHeld,
                                             const std::function<void()>& beforeRelease,
                                             const std::function<void()>& onMain) {
        std::promise<void> locked;
        std::thread worker([&] {
            std::lock_guard<std::mutex> lock(profileMutex());
            whileHeld();
            locked.set_value();
            std::this_thread::sleep_for(kHeld);
            beforeRelease();
        });
        locked.get_future().wait();
        onMain();
        worker.join();
    }
};

TEST_F(ShellLockTest, TheEverySecondComparisonWaitsForTheProfileLock) {
    AircraftConfig::CheckHeightsVector heights(
        std::vector<CheckHeight>{CheckHeight("CH1", 500, "1", ""), CheckHeight("CH2", 600, "1", "")});
    host.clearLog();
    // The worker changes the profile just before it lets go: a comparison that
    // waited sees the change at once.
    againstAWorkerHoldingTheLock(
        [] {}, [&] { AircraftConfig::Instance()->checkHeights = heights; },
        [&] { Glideward::everySecondCallback(1.0f, 1.0f, 0, environment.get()); });
    EXPECT_TRUE(host.logContains("AircraftConfig changes detected. Updating menu."));
}

TEST_F(ShellLockTest, TheSettingsWindowsReloadWaitsForTheProfileLock) {
    std::atomic<bool> untouchedWhileHeld{false};
    againstAWorkerHoldingTheLock(
        [] { AircraftConfig::Instance()->taxiSpeed = 25; },
        [&] { untouchedWhileHeld = AircraftConfig::Instance()->taxiSpeed == 25; },
        [] { PreferencesWindow::Instance()->show(true); });
    EXPECT_TRUE(untouchedWhileHeld) << "the profile was read from its file while the worker held the lock";
    EXPECT_EQ(AircraftConfig::Instance()->taxiSpeed, 12);
    EXPECT_EQ(PreferencesWindow::Instance()->getAircraftCopy().taxiSpeed, 12);
}

}  // namespace
