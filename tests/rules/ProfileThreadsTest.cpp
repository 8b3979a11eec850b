// Profiles read on a worker thread (the analysis reads a report's profile
// there): the simulator thread's live snapshot stays as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "ProfileTestSupport.h"
#include "analysis/Recorder.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

using nlohmann::ordered_json;

namespace {
// Component state is reset before the base TearDown ends the simulator and its windows, in that
// order.
class ProfileThreadsTest : public ProfileTest {
protected:
    void TearDown() override {
        gwtest::resetComponents();
        ProfileTest::TearDown();
    }
};
}  // namespace

TEST_F(ProfileThreadsTest, AProfileReadOnAWorkerLeavesTheLiveSnapshotAlone) {
    hostdata::defineFloat("a320/agl", 7);
    AircraftConfig& live = *AircraftConfig::Instance();
    // The live profile swaps y_agl for a320/agl. init() then builds the snapshot with that
    // replacement as its last held name, which is kept for comparing afterwards.
    live = AircraftConfig("A320", "Abcdefgh", false);
    live.replaceDref = {{"sim/flightmodel/position/y_agl", "a320/agl"}};
    AllDref& snapshot = Recorder::Instance()->liveSnapshot;
    Recorder::Instance()->init();
    const std::vector<std::string> held = snapshot.heldNames();
    ASSERT_EQ(held.back(), "a320/agl");

    ProfileLog log;
    bool read = false;
    AircraftConfig copy("B738", "Zibo", false);
    // The worker reads a profile with its own replace_dref. Off the simulator thread, reading only
    // logs a debug line instead of re-initialising the live snapshot.
    std::thread worker([&] {
        read = copy.from_json(ordered_json::parse(R"({"speed": {"taxi": 12},
            "checkHeights": [{"name": "Visual", "height": 500}],
            "replace_dref": [{"old": "sim/time/is_in_replay", "new": "b738/replay"}]})"),
                              false);
    });
    worker.join();

    EXPECT_TRUE(read) << log.dump();
    EXPECT_EQ(copy.taxiSpeed, 12);
    EXPECT_EQ(copy.replaceDref.size(), 1u);
    // The snapshot keeps its names and has nothing pending. The worker made no host calls off the
    // main thread.
    EXPECT_EQ(snapshot.heldNames(), held);
    EXPECT_TRUE(snapshot.pendingNames().empty());
    EXPECT_EQ(log.count("[DEBUG] Live snapshot not re-initialised off the simulator thread"), 1)
        << log.dump();
    EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0u);
}
