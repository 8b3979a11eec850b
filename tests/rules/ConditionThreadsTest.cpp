// Conditions evaluated on several threads at once, as the simulator thread,
// the analysis thread and the approach monitor's worker do.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "rules/ConditionCheck.h"

namespace {
class ConditionThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
        hostdata::defineFloatArray("test/array", {1.0f, 2.0f, 3.0f});
    }
};
}  // namespace

// Each thread has its own conditions, with texts of every kind, over a shared
// recorded sample and the live snapshot the main thread keeps refreshing.
TEST_F(ConditionThreadsTest, ThreadsEvaluateDifferentConditionsAtOnce) {
    AllDref live(AllDref::Role::Live);
    live.init({"test/array"});
    live.update();
    AllDref sample(live);
    const auto tree = nlohmann::ordered_json::parse(
        R"({"app": {"checkHeight": {"name": "VISUAL"}}, "touchdown_combined": {"elevation": 10.0}})");

    struct Row {
        const char* text;
        bool met;
        bool error;
    };
    const std::vector<Row> rows = {
        {"$sim/flightmodel/position/y_agl == 121 and $test/array#2 == 3", true, false},
        {"$.vis_app", true, false},
        {"$kelvo/glideward/position/altitude_msl_ft - $analysis.touchdown_combined.elevation == 94",
         true, false},
        {"$sim/flightmodel/position/phi > 1000", false, false},
        {"(1 +", false, true},
        {"$.unknown", false, true},
        {"'abc' == 'abd'", false, false},
    };
    std::atomic<int> running{6};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&, w] {
            std::vector<ConditionCheck> conditions(rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                conditions[i].setDrefSource(&sample);
                conditions[i].setAnalysisTree(tree);
                conditions[i].setCondition(rows[(i + static_cast<std::size_t>(w)) % rows.size()].text);
            }
            for (int round = 0; round < 25; ++round) {
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const Row& row = rows[(i + static_cast<std::size_t>(w)) % rows.size()];
                    const ConditionResult result = conditions[i].isMet();
                    EXPECT_EQ(result.met, row.met) << row.text;
                    EXPECT_EQ(result.error.has_value(), row.error) << row.text;
                }
                // A live condition: whatever value, it compiles and holds.
                ConditionCheck liveCondition;
                liveCondition.setDrefSource(&live);
                EXPECT_TRUE(liveCondition.setCondition("$sim/flightmodel/position/y_agl >= 0"));
                EXPECT_TRUE(liveCondition.isMet().met);
            }
            --running;
        });
    }
    float value = 0;
    while (running > 0) {
        hostdata::setValue("sim/flightmodel/position/y_agl", value += 1.0f);
        live.update();
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}

// A condition evaluated on a worker against the live snapshot names a dataref
// the snapshot does not hold yet: an error now, the value after the next
// refresh, and never a simulator call off the main thread.
TEST_F(ConditionThreadsTest, WorkerConditionWaitsForTheNextRefresh) {
    hostdata::defineFloat("sim/cockpit2/engine/actuators/throttle_ratio_all", 0.75f);
    AllDref live(AllDref::Role::Live);
    live.init({});
    live.update();
    ConditionCheck condition;
    condition.setDrefSource(&live);
    const std::string text = "$sim/cockpit2/engine/actuators/throttle_ratio_all == 0.75";
    ConditionResult onWorker;
    std::thread([&] {
        condition.setCondition(text);
        onWorker = condition.isMet();
    }).join();
    EXPECT_EQ(onWorker.error.value_or(""), "Error in requirement: Dataref not found");

    live.update();
    std::thread([&] { onWorker = condition.isMet(); }).join();
    EXPECT_FALSE(onWorker.error);
    EXPECT_TRUE(onWorker.met);
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}

// Conditions prepared on a worker, as a downloaded profile's are, then copied
// and evaluated on several threads at once, as the live profile and a
// report's copy of it are: the copies share what was compiled ahead.
TEST_F(ConditionThreadsTest, PreparedConditionsAndTheirCopiesEvaluateOnThreadsAtOnce) {
    AllDref live(AllDref::Role::Live);
    live.init({"test/array"});
    live.update();
    AllDref sample(live);
    const std::vector<std::pair<const char*, bool>> rows = {
        {"$sim/flightmodel/position/y_agl >= 0 and $test/array#2 == 3", true},
        {"$test/array#1 * 3 + 1 == 7", true},
        {"'abc' == 'abd'", false},
        {"$.not_vis_app", true},
        {"(1 +", false},
    };
    std::vector<ConditionCheck> prepared(rows.size());
    std::thread([&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            prepared[i].setDrefSource(&sample);
            prepared[i].prepareCondition(rows[i].first);
        }
    }).join();
    std::vector<std::thread> evaluators;
    for (int w = 0; w < 4; ++w) {
        evaluators.emplace_back([&] {
            std::vector<ConditionCheck> copies = prepared;
            for (int round = 0; round < 25; ++round)
                for (std::size_t i = 0; i < rows.size(); ++i)
                    EXPECT_EQ(copies[i].isMet().met, rows[i].second) << rows[i].first;
        });
    }
    for (auto& t : evaluators) t.join();
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}
