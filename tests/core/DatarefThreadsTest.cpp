// Value holders and snapshots shared between the simulator's main thread,
// which alone reads the simulator, and worker threads that read copies.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "core/ManagedDataref.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

namespace {
class DatarefThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
    }
    void TearDown() override { gwtest::resetComponents(); }

    // Runs `work` on `count` workers while the main thread runs `mainStep`
    // until every worker has finished.
    template <typename Work, typename MainStep>
    static void whileWorkersRun(int count, Work work, MainStep mainStep) {
        std::atomic<int> running{count};
        std::vector<std::thread> workers;
        for (int w = 0; w < count; ++w)
            workers.emplace_back([&, w] {
                work(w);
                --running;
            });
        int step = 0;
        while (running > 0) mainStep(step++);
        for (auto& t : workers) t.join();
    }

    // Every value of a holder, which must all be equal; -1 when it holds none.
    static double uniformValue(const ManagedDataref& holder, int count) {
        const double first = holder.val(0);
        for (int i = 1; i < count; ++i)
            if (holder.val(i) != first) ADD_FAILURE() << "element " << i << " from another update";
        return first;
    }
};

// Throws what a worker gets for a name the snapshot cannot give it.
bool workerGets(AllDref& snapshot, const std::string& name, double* value = nullptr) {
    bool found = false;
    std::thread worker([&] {
        try {
            const ManagedDataref holder = snapshot.getAdditional(name, false);
            if (value) *value = holder.val();
            found = true;
        } catch (const AdditionalDatarefNotFoundException& ex) {
            EXPECT_STREQ(ex.what(), "Dataref not found");
        }
    });
    worker.join();
    return found;
}
}  // namespace

// Readers see the values of one update or the next, never a mix.
TEST_F(DatarefThreadsTest, HolderReadersSeeWholeUpdates) {
    hostdata::defineFloatArray("array", std::vector<float>(29, 0.0f));
    ManagedDataref holder;
    holder.init("array");
    holder.update();
    whileWorkersRun(
        4,
        [&](int w) {
            for (int i = 0; i < 3000; ++i) {
                const ManagedDataref copy(holder);
                uniformValue(copy, 29);
                if (w % 2 == 0) uniformValue(holder, 1);  // direct reads too
                ManagedDataref assigned;
                assigned = holder;
                EXPECT_EQ(assigned.name(), "array");
            }
        },
        [&](int step) {
            hostdata::host().set("array", std::vector<float>(29, static_cast<float>(step)));
            holder.update();
        });
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}

// A worker never makes the snapshot call the simulator. A recorded sample
// answers "not found"; the live snapshot adds the name at its next refresh.
TEST_F(DatarefThreadsTest, WorkersNeverReadTheSimulator) {
    hostdata::defineFloat("sim/cockpit2/gauges/indicators/airspeed_kts_pilot", 140.0f);
    AllDref live(AllDref::Role::Live);
    live.init({});
    live.update();
    AllDref sample(live);
    const std::string name = "sim/cockpit2/gauges/indicators/airspeed_kts_pilot";

    double value = 0;
    EXPECT_TRUE(workerGets(sample, "sim/flightmodel/position/y_agl", &value));
    EXPECT_EQ(value, 121.0) << "held names read fine off the main thread";

    EXPECT_FALSE(workerGets(sample, name));
    EXPECT_TRUE(sample.pendingNames().empty()) << "a recorded sample does not learn names";
    EXPECT_EQ(sample.heldNames().size(), 23u);

    EXPECT_FALSE(workerGets(live, name));
    EXPECT_FALSE(workerGets(live, name));
    EXPECT_EQ(live.pendingNames(), std::vector<std::string>{name});
    EXPECT_EQ(live.heldNames().size(), 23u);
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);

    live.update();  // the main thread's refresh adds it
    EXPECT_TRUE(live.pendingNames().empty());
    EXPECT_TRUE(workerGets(live, name, &value));
    EXPECT_EQ(value, 140.0);
    EXPECT_EQ(live.heldNames().size(), 24u);

    // A name the simulator does not know is dropped at the refresh.
    LogWatch watch;
    EXPECT_FALSE(workerGets(live, "sim/unknown"));
    live.update();
    EXPECT_EQ(watch.count("Dataref not found (ManagedDataref):sim/unknown"), 1);
    EXPECT_TRUE(live.pendingNames().empty());
    EXPECT_EQ(live.heldNames().size(), 24u);

    // Refreshes and holder updates asked for off the main thread are refused.
    std::thread([&] {
        live.update();
        ManagedDataref holder = live.getAdditional(name, false);
        holder.update();
        holder.init("sim/flightmodel/position/phi");
    }).join();
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}

// A worker's copy of the live snapshot answers from the values taken on the
// main thread; a name it lacks goes to the live snapshot, never to the
// simulator, and the copy itself stays as it was taken.
TEST_F(DatarefThreadsTest, AWorkersCopyPassesTheNamesItLacksToTheLiveSnapshot) {
    const std::string name = "sim/cockpit2/gauges/indicators/airspeed_kts_pilot";
    hostdata::defineFloat(name, 140.0f);
    AllDref live(AllDref::Role::Live);
    live.init({});
    live.update();
    AllDref copy = live.workerCopy();
    hostdata::setValue("sim/flightmodel/position/y_agl", 5.0);
    live.update();

    double value = 0;
    EXPECT_TRUE(workerGets(copy, "sim/flightmodel/position/y_agl", &value));
    EXPECT_EQ(value, 121.0) << "the value at the copy, not the live one";
    EXPECT_FALSE(workerGets(copy, name));
    EXPECT_EQ(live.pendingNames(), std::vector<std::string>{name});
    EXPECT_TRUE(copy.pendingNames().empty());
    EXPECT_EQ(copy.heldNames().size(), 23u);
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);

    live.update();
    AllDref next = live.workerCopy();
    EXPECT_TRUE(workerGets(next, name, &value));
    EXPECT_EQ(value, 140.0);
    // A copy of a copy is a plain recorded sample again.
    AllDref plain(copy);
    EXPECT_FALSE(workerGets(plain, "sim/unknown"));
    EXPECT_TRUE(live.pendingNames().empty());
}

// Names workers asked for under the previous aircraft's profile are dropped
// with the list: init and clearing start afresh.
TEST_F(DatarefThreadsTest, InitAndClearingDropTheNamesWorkersAskedFor) {
    const std::string previous = "sim/cockpit2/gauges/indicators/airspeed_kts_pilot";
    hostdata::defineFloat(previous, 140.0f);
    AllDref live(AllDref::Role::Live);
    live.init({});

    EXPECT_FALSE(workerGets(live, previous));
    ASSERT_EQ(live.pendingNames(), std::vector<std::string>{previous});
    live.init({});
    EXPECT_TRUE(live.pendingNames().empty());
    live.update();
    EXPECT_EQ(live.heldNames().size(), 23u) << "the earlier request is not added";

    EXPECT_FALSE(workerGets(live, previous));
    live.clearAdditonalList();
    EXPECT_TRUE(live.pendingNames().empty());
    live.update();
    EXPECT_TRUE(live.heldNames().empty());
}

TEST_F(DatarefThreadsTest, AliasResolutionOffTheMainThread) {
    hostdata::defineFloat("acf/nav1_hdef", 0.5f);
    AircraftConfig::Instance()->replaceDref = {{"sim/cockpit/radios/nav1_hdef_dot", "acf/nav1_hdef"}};
    AllDref live(AllDref::Role::Live);
    live.init({"acf/nav1_hdef"});
    std::string held;
    std::thread([&] { held = live.getAdditional("sim/cockpit/radios/nav1_hdef_dot", true).name(); })
        .join();
    EXPECT_EQ(held, "acf/nav1_hdef");
}

// Many workers ask for the same and for different new names while the main
// thread refreshes and copies: each name ends up held exactly once, and every
// copy is one refresh's picture.
TEST_F(DatarefThreadsTest, SnapshotAdditionsUnderLoad) {
    std::vector<std::string> extra;
    for (int i = 0; i < 30; ++i) {
        extra.push_back("test/extra/" + std::to_string(i));
        hostdata::defineFloat(extra.back(), 0.0f);
    }
    hostdata::setBuiltinDatarefs(-1);
    AllDref live(AllDref::Role::Live);
    live.init({});
    live.update();

    whileWorkersRun(
        6,
        [&](int w) {
            for (int round = 0; round < 200; ++round) {
                const std::string& name = extra[static_cast<std::size_t>((round + w) % 30)];
                try {
                    live.getAdditional(name, false);
                } catch (const AdditionalDatarefNotFoundException&) {
                }
                AllDref copy(live);
                const auto names = copy.heldNames();
                double first = copy.getAdditional(AllDref::builtinNames[0], false).val();
                for (const auto& held : names)
                    EXPECT_EQ(copy.getAdditional(held, false).val(), first) << held;
            }
        },
        [&](int step) {
            const float value = static_cast<float>(step);
            hostdata::setBuiltinDatarefs(value);
            for (const auto& name : extra) hostdata::setValue(name, value);
            live.update();
            const AllDref recorded(live);
            (void)recorded;
        });
    live.update();
    auto names = live.heldNames();
    EXPECT_EQ(names.size(), 53u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name held twice";
    EXPECT_EQ(hostdata::offMainThreadCalls(), 0);
}
