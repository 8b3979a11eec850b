// The main object's every-second loop when the memory runs out while it
// notices a profile changed in place: the loop logs the exception with its own
// name, asks to be called again in a second, keeps its remembered profile, and
// so sees the change again at its next call. When it runs out while an
// aircraft change applies the new aircraft's profile, that profile is tried
// again with back-off instead.
// This executable replaces the allocation functions.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "PluginInProcess.h"
#include "Signature.h"
#include "TestFiles.h"
#include "analysis/Recorder.h"
#include "core/Glideward.h"
#include "rules/AircraftConfig.h"

namespace {

const std::string kLoopFailure = gwtest::signatures(
    "[ERROR] Exception in (static float Glideward::everySecondCallback(float, float, int, void*)) "
    "= std::bad_alloc");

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

// The memory runs out while an aircraft change applies the new aircraft's
// profile, at several places of that call in turn: the loop says so once, the
// recorder waits, and 10 s later the profile is applied and the aircraft
// recorded. (The profiles hold no condition: the expression library cannot
// survive a failed allocation while it frees a compiled one.)
TEST_F(ShellOutOfMemory, AnAircraftChangeThatRanOutOfMemoryIsAppliedTenSecondsLater) {
    const std::string folder = "Output/preferences/Glideward/aircraftConfigs/";
    for (const char* icao : {"A320", "A321"})
        writeFile(folder + icao + "_by_Zibo.gwcfg",
                  std::string(R"({"acf": {"icao": ")") + icao +
                      R"(", "author": "Zibo"}, "autoUpdate": false, "checkHeights": [], "requirementGroups": []})");
    const auto recording = [this] {
        for (const auto& loop : host.flightLoops())
            if (loop.live && loop.callback == &Recorder::flightLoopCallback) return true;
        return false;
    };
    int changes = 0;
    const auto changeAircraft = [&] {
        const std::string icao = changes++ % 2 == 0 ? "A320" : "A321";
        host.setText("sim/aircraft/view/acf_ICAO", icao);
        host.clearLog();
        return icao + "_by_Zibo";
    };
    changeAircraft();
    failing_allocations::arm(failing_allocations::kCountOnly);
    everySecond();
    const long allocations = failing_allocations::kCountOnly - failing_allocations::disarm();
    ASSERT_TRUE(recording());

    int retried = 0;
    for (int tenth = 1; tenth < 10; ++tenth) {
        const long allowed = allocations * tenth / 10;
        SCOPED_TRACE("allocation " + std::to_string(allowed) + " of " + std::to_string(allocations) + " fails");
        const std::string aircraft = changeAircraft();
        failing_allocations::arm(allowed);
        everySecond();
        failing_allocations::disarm();
        if (!host.logContains("[ERROR] Could not apply the aircraft profile of " + aircraft +
                              ": std::bad_alloc. Trying again in 10 s, then less often."))
            continue;  // the failure came where its own handler caught it
        ++retried;
        host.runFor(9.5);
        EXPECT_FALSE(host.logContains("applied."));
        host.runFor(1.0);
        EXPECT_TRUE(host.logContains("[INFO] Aircraft profile of " + aircraft + " applied."));
        EXPECT_TRUE(recording());
    }
    EXPECT_GT(retried, 0);
}

}  // namespace
