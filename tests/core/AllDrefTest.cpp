// The dataref snapshot on the simulator's main thread, against host datarefs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AllDref.h"
#include "core/Clock.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/ComponentState.h"

namespace {
class AllDrefTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
    }
    void TearDown() override { gwtest::resetComponents(); }

    static std::vector<std::string> distinctBuiltins() {
        std::vector<std::string> names;
        for (const char* name : AllDref::builtinNames)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        return names;
    }
};
}  // namespace

TEST_F(AllDrefTest, InitHoldsTheDistinctBuiltinsInOrder) {
    EXPECT_EQ(AllDref::builtinNames.size(), 25u);
    ASSERT_EQ(distinctBuiltins().size(), 23u);
    LogWatch watch;
    AllDref snapshot;
    snapshot.init({});
    EXPECT_EQ(snapshot.heldNames(), distinctBuiltins());
    EXPECT_EQ(watch.count("[DEBUG] Init datarefs_begin"), 1);
    EXPECT_EQ(watch.count("[DEBUG] Clearing additional dataref list"), 1);
    EXPECT_EQ(watch.count("[DEBUG] Init datarefs_end(0)"), 1);
}

TEST_F(AllDrefTest, ExtraNamesFollowTheBuiltinsAndRepeatNothing) {
    hostdata::defineFloat("acf/alt_loc_dev", 1.0f);
    hostdata::defineFloat("acf/alt_gs_dev", 2.0f);
    AllDref snapshot;
    snapshot.init({"acf/alt_loc_dev", "sim/flightmodel/position/y_agl", "acf/alt_gs_dev",
                   "acf/alt_loc_dev"});
    std::vector<std::string> expected = distinctBuiltins();
    expected.push_back("acf/alt_loc_dev");
    expected.push_back("acf/alt_gs_dev");
    EXPECT_EQ(snapshot.heldNames(), expected);

    snapshot.init({});  // a second init starts afresh
    EXPECT_EQ(snapshot.heldNames(), distinctBuiltins());
}

// Before the plug-in publishes its own datarefs, init stops at the first one.
TEST_F(AllDrefTest, InitEndsAtTheFirstUnknownName) {
    hostdata::reset();
    for (int i = 0; i < 4; ++i) hostdata::defineFloat(AllDref::builtinNames[i], 1.0f);
    LogWatch watch;
    AllDref snapshot;
    try {
        snapshot.init({});
        FAIL() << "init completed";
    } catch (const AdditionalDatarefNotFoundException& ex) {
        EXPECT_STREQ(ex.what(), "Dataref not found");
        EXPECT_EQ(ex.name(), "kelvo/glideward/position/altitude_msl_ft");
    }
    EXPECT_EQ(snapshot.heldNames().size(), 4u);
    EXPECT_EQ(watch.count("Dataref not found (ManagedDataref):kelvo/glideward/position/altitude_msl_ft"), 1);
    EXPECT_EQ(watch.count("Init datarefs_end"), 0);
}

TEST_F(AllDrefTest, GetAdditionalAddsAKnownNameOnce) {
    hostdata::defineInt("sim/flightmodel/engine/ENGN_running", 1);
    AllDref snapshot;
    snapshot.init({});
    const ManagedDataref first = snapshot.getAdditional("sim/flightmodel/engine/ENGN_running", false);
    EXPECT_EQ(first.val(), 1.0) << "read at once";
    EXPECT_EQ(snapshot.heldNames().size(), 24u);
    hostdata::defineInt("sim/flightmodel/engine/ENGN_running", 0);
    const ManagedDataref second = snapshot.getAdditional("sim/flightmodel/engine/ENGN_running", false);
    EXPECT_EQ(second.val(), 1.0) << "the held value until the next refresh";
    EXPECT_EQ(snapshot.heldNames().size(), 24u);
    snapshot.update();
    EXPECT_EQ(snapshot.getAdditional("sim/flightmodel/engine/ENGN_running", false).val(), 0.0);
}

TEST_F(AllDrefTest, UnknownNameLogsAndThrowsEveryTime) {
    AllDref snapshot;
    snapshot.init({});
    LogWatch watch;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(snapshot.getAdditional("sim/does/not/exist", false),
                     AdditionalDatarefNotFoundException);
        EXPECT_EQ(snapshot.heldNames().size(), 23u);
    }
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):sim/does/not/exist"), 2);
    EXPECT_THROW(snapshot.getAdditional("", false), AdditionalDatarefNotFoundException);
}

// Replacement pairs apply once, in profile order, and only when asked for.
TEST_F(AllDrefTest, AliasReplacement) {
    hostdata::defineFloat("A", 1.0f);
    hostdata::defineFloat("B", 2.0f);
    hostdata::defineFloat("C", 3.0f);
    AircraftConfig::Instance()->replaceDref = {{"A", "B"}, {"B", "C"}, {"A", "C"}};
    AllDref snapshot;
    struct Row {
        const char* asked;
        bool resolve;
        const char* held;
    };
    const Row rows[] = {{"A", true, "B"}, {"A", false, "A"}, {"B", true, "C"}, {"C", true, "C"}};
    for (const Row& row : rows) {
        const ManagedDataref holder = snapshot.getAdditional(row.asked, row.resolve);
        EXPECT_EQ(holder.name(), row.held) << row.asked << " resolve " << row.resolve;
    }
}

TEST_F(AllDrefTest, UpdateStampsTheHostTime) {
    AllDref snapshot;
    EXPECT_TRUE(snapshot.getTimestamp().is_not_a_date_time());
    snapshot.update();  // no holders: only the time stamp
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    const auto before = gw::utcMicroseconds();
    snapshot.update();
    const auto after = gw::utcMicroseconds();
    const auto stamped = (snapshot.getTimestamp() - epoch).total_microseconds();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
    EXPECT_TRUE(snapshot.heldNames().empty());
}

TEST_F(AllDrefTest, CopiesAreIndependentSamples) {
    AllDref live(AllDref::Role::Live);
    live.init({});
    live.update();
    AllDref sample(live);
    EXPECT_FALSE(sample.isLive());
    EXPECT_EQ(sample.getTimestamp(), live.getTimestamp());
    EXPECT_EQ(sample.heldNames(), live.heldNames());

    hostdata::setValue("sim/flightmodel/position/y_agl", 5.0f);
    live.update();
    EXPECT_EQ(live.getAdditional("sim/flightmodel/position/y_agl", false).val(), 5.0);
    EXPECT_EQ(sample.getAdditional("sim/flightmodel/position/y_agl", false).val(), 121.0);

    hostdata::defineFloat("extra/name", 1.0f);
    sample.getAdditional("extra/name", false);
    EXPECT_EQ(sample.heldNames().size(), 24u);
    EXPECT_EQ(live.heldNames().size(), 23u);

    AllDref assigned(AllDref::Role::Live);
    assigned = sample;
    EXPECT_TRUE(assigned.isLive()) << "assignment keeps the role";
    EXPECT_EQ(assigned.heldNames().size(), 24u);
    std::vector<AllDref> tape;
    tape.push_back(live);
    tape.push_back(sample);
    tape.push_back(std::move(assigned));
    EXPECT_EQ(tape[2].heldNames().size(), 24u);
}

// A recorded copy shares the names with its source and keeps its own values
// of every kind: numbers, array elements and texts, until the source learns
// a name or refreshes.
TEST_F(AllDrefTest, ARecordedCopyKeepsItsOwnValuesOfEveryKind) {
    hostdata::defineFloatArray("acf/flaps", {0.25f, 0.5f, 0.75f});
    hostdata::defineIntArray("acf/engines", {1, 0, 1, 1});
    hostdata::defineBytes("acf/tail", "D-AXYZ");
    hostdata::defineInt("acf/gear", 1);
    AllDref live(AllDref::Role::Live);
    live.init({"acf/flaps", "acf/tail", "acf/engines", "acf/gear"});
    live.update();
    const AllDref recorded(live);

    hostdata::host().set("acf/flaps", std::vector<float>{1, 1, 1});
    hostdata::host().set("acf/engines", std::vector<int>{0, 0, 0, 0});
    // A shorter text: the values' layout changes, the recorded copy keeps its own.
    hostdata::host().setBytes("acf/tail", std::vector<unsigned char>{'N', '1', 0, 0, 0, 0});
    hostdata::setValue("acf/gear", 0);
    hostdata::defineFloat("acf/learned", 7.0f);
    live.getAdditional("acf/learned", false);
    live.update();

    AllDref sample(recorded);
    EXPECT_EQ(sample.heldNames().size(), 27u);
    const ManagedDataref flaps = sample.getAdditional("acf/flaps", false);
    EXPECT_EQ(flaps.val(0), 0.25);
    EXPECT_EQ(flaps.val(2), 0.75);
    EXPECT_THROW(flaps.val(3), std::out_of_range);
    const ManagedDataref engines = sample.getAdditional("acf/engines", false);
    EXPECT_EQ(engines.val(0), 1.0);
    EXPECT_EQ(engines.val(1), 0.0);
    EXPECT_EQ(engines.val(3), 1.0);
    const ManagedDataref tail = sample.getAdditional("acf/tail", false);
    EXPECT_EQ(tail.valS(), "D-AXYZ");
    EXPECT_EQ(tail.val(), -1.0);
    EXPECT_EQ(sample.getAdditional("acf/gear", false).val(), 1.0);
    EXPECT_EQ(sample.getAdditional("sim/flightmodel/position/y_agl", false).val(), 121.0);

    EXPECT_EQ(live.getAdditional("acf/flaps", false).val(2), 1.0);
    EXPECT_EQ(live.getAdditional("acf/tail", false).valS(), "N1");
    EXPECT_EQ(live.getAdditional("acf/engines", false).val(3), 0.0);
    EXPECT_EQ(live.getAdditional("acf/gear", false).val(), 0.0);
    EXPECT_EQ(live.getAdditional("acf/learned", false).val(), 7.0);
    EXPECT_EQ(live.heldNames().size(), 28u);
}
