// The main object's every-second loop when the memory runs out while it
// notices a profile changed in place: the loop logs the exception with its own
// name, asks to be called again in a second, keeps its remembered profile, and
// so sees the change again at its next call. (A profile that cannot be applied
// at an aircraft change is retried with back-off instead: AircraftChangeTest.)
// This executable replaces the allocation functions.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "PluginInProcess.h"
#include "core/Glideward.h"
#include "rules/AircraftConfig.h"

namespace {

const char* const kLoopFailure =
    "[ERROR] Exception in (static float Glideward::everySecondCallback(float, float, int, void*)) "
    "= std::bad_alloc";

class ShellOutOfMemory : public PluginInProcessTest {
protected:
    void SetUp() override {
        PluginInProcessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startPlugin());
        host.setText("sim/aircraft/view/acf_ICAO", "B738");
        host.setText("sim/aircraft/view/acf_author", "Zibo");
        ASSERT_TRUE(plugin.enable());
        host.runFor(4.5);  // the aircraft change is behind us
        ASSERT_TRUE(host.logContains("Aircraft change detected:_by_->B738_by_Zibo;"));
    }
    void TearDown() override {
        failing_allocations::disarm();
        PluginInProcessTest::TearDown();
    }

    // Changes the profile in place, as a download or the settings window does.
    static void setCheckHeights(int count) {
        AircraftConfig::CheckHeightsVector heights(std::vector<CheckHeight>{});
        for (int i = 0; i < count; ++i)
            heights.push_back(CheckHeight("Check height " + std::to_string(i + 1), 500 + 100 * i,
                                          "1", "Stabilised by this height"));
        std::lock_guard<std::mutex> lock(profileMutex());
        AircraftConfig::Instance()->checkHeights = heights;
    }

    static float everySecond() {
        return Glideward::everySecondCallback(1.0f, 1.0f, 0, environment.get());
    }
};

// Each allocation of the call is made to fail in turn.
TEST_F(ShellOutOfMemory, AFailedCallIsLoggedAndTheChangeIsSeenAgainAtTheNextCall) {
    int loopFailures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " of the call fails");
        setCheckHeights(2 + static_cast<int>(allowed % 2));  // always a change
        host.clearLog();
        failing_allocations::arm(allowed);
        const float next = everySecond();
        failing_allocations::disarm();
        if (!failing_allocations::failed) break;  // the call made fewer allocations
        EXPECT_EQ(next, 1.0f);
        // Elsewhere the menu update fails inside the message handler, with a
        // line of its own, or a log line is lost.
        if (!host.logContains(kLoopFailure)) continue;
        ++loopFailures;
        host.clearLog();
        EXPECT_EQ(everySecond(), 1.0f);
        EXPECT_TRUE(host.logContains("AircraftConfig changes detected. Updating menu."))
            << "the remembered profile must be the one before the failed call";
        EXPECT_TRUE(host.logContains("Update menu message received"));
    }
    EXPECT_GT(loopFailures, 0);
    // Once the change is remembered, nothing more happens.
    host.clearLog();
    everySecond();
    EXPECT_FALSE(host.logContains("AircraftConfig changes detected"));
}

}  // namespace
