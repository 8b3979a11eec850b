// The dataref snapshot on the simulator's main thread, against host datarefs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/AllDref.h"
#include "core/Clock.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/AircraftPluginDataref.h"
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

// Before the plug-in publishes its own datarefs, init holds the simulator's
// and throws for the first of the plug-in's.
TEST_F(AllDrefTest, InitThrowsForTheFirstUnknownName) {
    hostdata::reset();  // the simulator's datarefs only
    LogWatch watch;
    AllDref snapshot;
    try {
        snapshot.init({});
        FAIL() << "init completed";
    } catch (const AdditionalDatarefNotFoundException& ex) {
        EXPECT_STREQ(ex.what(), "Dataref not found");
        EXPECT_EQ(ex.name(), "kelvo/glideward/position/altitude_msl_ft");
    }
    std::vector<std::string> simulators;
    for (const std::string& name : distinctBuiltins())
        if (name.rfind("kelvo/", 0) != 0) simulators.push_back(name);
    EXPECT_EQ(snapshot.heldNames(), simulators);
    EXPECT_EQ(watch.count("Dataref not found (ManagedDataref):kelvo/glideward/position/altitude_msl_ft"), 1);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):kelvo/"), 8);
    EXPECT_EQ(watch.count("Init datarefs_end"), 0);
}

// A name the simulator does not know (yet) is left out with its line: the
// names after it are held all the same, and the first unknown one is thrown
// once init has looked every name up.
TEST_F(AllDrefTest, InitHoldsTheNamesAfterAnUnknownOne) {
    hostdata::defineFloat("b738/known", 1.0f);
    hostdata::defineFloat("b738/vdef", 2.0f);
    LogWatch watch;
    AllDref snapshot;
    try {
        snapshot.init({"b738/known", "b738/unknown", "b738/vdef", "b738/also_unknown"});
        FAIL() << "init completed";
    } catch (const AdditionalDatarefNotFoundException& ex) {
        EXPECT_EQ(ex.name(), "b738/unknown");
    }
    std::vector<std::string> expected = distinctBuiltins();
    expected.push_back("b738/known");
    expected.push_back("b738/vdef");
    EXPECT_EQ(snapshot.heldNames(), expected);
    EXPECT_EQ(snapshot.getAdditional("b738/vdef", false).val(), 2.0);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):b738/unknown"), 1);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):b738/also_unknown"), 1);
    EXPECT_EQ(watch.count("Init datarefs_end"), 0);
}

// The live snapshot starts with the built-in names, each looked up when it is
// first read or at the first refresh: the plug-in publishes its own datarefs
// after the snapshot is made.
TEST_F(AllDrefTest, TheLiveSnapshotStartsWithTheBuiltinNames) {
    hostdata::reset();
    for (int i = 0; i < 4; ++i) hostdata::defineFloat(AllDref::builtinNames[i], 1.0f + static_cast<float>(i));
    LogWatch watch;
    AllDref live(AllDref::Role::Live);
    EXPECT_EQ(live.heldNames(), distinctBuiltins());
    EXPECT_TRUE(live.getTimestamp().is_not_a_date_time());
    EXPECT_FALSE(live.heldNumber(AllDref::builtinNames[1])) << "no values yet";
    EXPECT_EQ(watch.count("Dataref not found"), 0) << "nothing looked up yet";
    EXPECT_TRUE(AllDref().heldNames().empty()) << "a sample starts empty";

    // A read looks its name up and reads it where the list holds it.
    EXPECT_EQ(live.getAdditional(AllDref::builtinNames[1], false).val(), 2.0);
    EXPECT_EQ(live.getAdditional(AllDref::builtinNames[0], false).val(), 1.0);
    EXPECT_EQ(live.getAdditional(AllDref::builtinNames[1], false).val(), 2.0) << "the other values stay";
    EXPECT_EQ(live.heldNames(), distinctBuiltins());
    // The refresh drops the names the simulator does not know (here the
    // plug-in's own, not published), each logged once.
    live.update();
    live.update();
    std::vector<std::string> simulators;
    for (const std::string& name : distinctBuiltins())
        if (name.rfind("kelvo/", 0) != 0) simulators.push_back(name);
    EXPECT_EQ(live.heldNames(), simulators);
    EXPECT_EQ(live.heldNumber(AllDref::builtinNames[2]), 3.0);
    EXPECT_EQ(live.heldNumber(AllDref::builtinNames[3]), 4.0);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):kelvo/glideward/position/altitude_msl_ft"), 1);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found"), 8);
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

// A replacement the simulator does not publish: a read through the
// replacements gives the simulator's own dataref, live and in the samples
// recorded without it, with the holder's line once. Once the live snapshot
// takes the replacement (published as a double only), reads give its value.
TEST_F(AllDrefTest, AReplacementNotPublishedReadsTheSimulatorsOwnDataref) {
    const std::string own = "sim/cockpit/radios/nav1_vdef_dot";  // 103 here
    const std::string replacement = "b738/vdef";
    AircraftConfig::Instance()->replaceDref = {{own, replacement}};
    LogWatch watch;
    AllDref live(AllDref::Role::Live);
    EXPECT_THROW(live.init({replacement}), AdditionalDatarefNotFoundException);
    for (int cycle = 0; cycle < 3; ++cycle) {
        live.update();
        const ManagedDataref read = live.getAdditional(own, true);
        EXPECT_EQ(read.name(), own);
        EXPECT_EQ(read.val(), 103.0);
    }
    const AllDref recordedWithout(live);
    AllDref fresh;  // never initialised: its first read looks the name up
    EXPECT_EQ(fresh.getAdditional(own, true).val(), 103.0);
    EXPECT_EQ(fresh.getAdditional(own, true).val(), 103.0);
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):" + replacement), 2)
        << "once for each snapshot";

    hostdata::defineDouble(replacement, 1234.5, xplmType_Double);
    live.update();
    EXPECT_EQ(live.getAdditional(own, true).name(), own) << "a name looked up in vain waits for the main loop";
    EXPECT_EQ(live.takePublished(), std::vector<std::string>{replacement});  // the main loop's check
    live.update();
    EXPECT_EQ(live.getAdditional(own, true).name(), replacement);
    EXPECT_EQ(live.getAdditional(own, true).val(), 1234.5);
    const AllDref recordedWith(live);
    EXPECT_EQ(AllDref(recordedWith).getAdditional(own, true).val(), 1234.5);

    // The analysis thread reads the recorded samples as they were recorded.
    double without = 0;
    double with = 0;
    std::thread analysis([&] {
        AllDref first(recordedWithout);
        AllDref second(recordedWith);
        without = first.getAdditional(own, true).val();
        with = second.getAdditional(own, true).val();
    });
    analysis.join();
    EXPECT_EQ(without, 103.0);
    EXPECT_EQ(with, 1234.5);
    EXPECT_EQ(watch.count("Dataref not found"), 2);
}

// A name the live snapshot looked up in vain, read every cycle for a
// simulated minute at 60 frames a second on the simulator thread, asked for
// by a worker's copy twice a second and named again by each reading of the
// profile: the holder's line comes once, and the reads fail meanwhile. The
// main loop's check takes it once published, without a line.
TEST_F(AllDrefTest, ANameLookedUpInVainIsLookedUpAgainOnlyOncePublished) {
    const std::string read = "acf/read_every_cycle";
    const std::string asked = "acf/asked_by_a_worker";
    const std::string replacement = "acf/replacement";
    AllDref live(AllDref::Role::Live);
    LogWatch watch;
    for (int frame = 0; frame < 3600; ++frame) {
        live.update();
        EXPECT_THROW(live.getAdditional(read, false), AdditionalDatarefNotFoundException);
        if (frame % 30 == 0) {
            AllDref copy = live.workerCopy();
            std::thread worker([&copy, &asked] {
                EXPECT_THROW(copy.getAdditional(asked, false), AdditionalDatarefNotFoundException);
            });
            worker.join();
        }
        if (frame % 600 == 0) {
            EXPECT_THROW(live.init({replacement}), AdditionalDatarefNotFoundException);
        }
    }
    for (const std::string& name : {read, asked, replacement}) {
        EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):" + name), 1) << name;
        EXPECT_TRUE(live.lookedUpInVain(name)) << name;
    }
    EXPECT_EQ(watch.count("Dataref not found"), 3);
    EXPECT_EQ(live.takePublished(), std::vector<std::string>{}) << "nothing published yet";

    hostdata::defineFloat(read, 1.0f);
    hostdata::defineFloat(asked, 2.0f);
    hostdata::defineFloat(replacement, 3.0f);
    std::vector<std::string> taken = live.takePublished();
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{asked, read, replacement}));
    live.update();
    EXPECT_EQ(live.getAdditional(read, false).val(), 1.0);
    EXPECT_EQ(live.heldNumber(asked), 2.0);
    EXPECT_EQ(live.heldNumber(replacement), 3.0);
    EXPECT_FALSE(live.lookedUpInVain(read));
    EXPECT_EQ(watch.count("Dataref not found"), 3);
    EXPECT_TRUE(hostdata::host().offMainThreadCalls().empty());
}

// A replacement one aircraft did not publish, published by the next: that
// aircraft's initialisation, and the names gathered for rules about to be
// adopted, look it up again (quietly: its line came once) and read it at
// once, through the replacements too; the main loop's check has nothing left
// to take.
TEST_F(AllDrefTest, AListOfNamesBeingMadeLooksUpItsOwnNamesLookedUpInVainBefore) {
    const std::string own = "sim/cockpit/radios/nav1_freq_hz";  // 120 here
    const std::string replacement = "acf/radios/nav1_freq";
    AircraftConfig::Instance()->replaceDref = {{own, replacement}};
    for (const bool gathered : {false, true}) {
        SCOPED_TRACE(gathered ? "gathered for rules to adopt" : "an initialisation");
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
        LogWatch watch;
        AllDref live(AllDref::Role::Live);
        EXPECT_THROW(live.init({replacement}), AdditionalDatarefNotFoundException);  // the first aircraft
        EXPECT_THROW(live.init({replacement}), AdditionalDatarefNotFoundException);
        EXPECT_EQ(live.getAdditional(own, true).val(), 120.0);

        gwtest::AircraftPluginDataref published(replacement);  // the next aircraft's plug-in
        published.publish(11030);
        if (gathered) {
            AllDref names = AllDref::gatheringFor(live);
            for (const char* name : AllDref::builtinNames) EXPECT_TRUE(names.holdOwnName(name));
            EXPECT_TRUE(names.holdOwnName(replacement));
            live.takeNamesOf(names);
        } else {
            live.init({replacement});
        }
        EXPECT_EQ(live.getAdditional(own, true).val(), 11030.0);
        EXPECT_FALSE(live.lookedUpInVain(replacement));
        EXPECT_EQ(live.takePublished(), std::vector<std::string>{});
        EXPECT_EQ(watch.count("Dataref not found (ManagedDataref):" + replacement), 1);
        EXPECT_EQ(watch.count("Live snapshot takes the dataref"), 0);
    }
}

// A replacement its publisher withdraws (XPLMIsDataRefGood 0, its handle
// reading 0) is dropped at the next refresh with one line: reads through the
// replacements take the simulator's own, live and in the samples recorded
// from then on, and the replacement is not looked up again. Registered
// again, the main loop's check takes it; withdrawn again, the line comes anew.
TEST_F(AllDrefTest, AWithdrawnReplacementReadsTheSimulatorsOwnUntilRegisteredAgain) {
    const std::string own = "sim/cockpit/radios/nav1_freq_hz";  // 120 here
    const std::string replacement = "a320/radios/nav1_freq";
    AircraftConfig::Instance()->replaceDref = {{own, replacement}};
    gwtest::AircraftPluginDataref published(replacement);
    published.publish(11030);
    LogWatch watch;
    AllDref live(AllDref::Role::Live);
    live.init({replacement});
    live.update();
    EXPECT_EQ(live.getAdditional(own, true).val(), 11030.0);

    published.withdraw();
    for (int cycle = 0; cycle < 3; ++cycle) {
        live.update();
        const AllDref recorded(live);
        EXPECT_EQ(recorded.heldNumber(replacement), std::nullopt) << "no sample holds the dead 0";
        const ManagedDataref read = live.getAdditional(own, true);
        EXPECT_EQ(read.name(), own);
        EXPECT_EQ(read.val(), 120.0);
        EXPECT_THROW(live.getAdditional(replacement, false), AdditionalDatarefNotFoundException);
    }
    EXPECT_TRUE(live.lookedUpInVain(replacement));
    EXPECT_EQ(watch.count("[ERROR] Live snapshot drops the dataref no longer published: '" + replacement + "'"), 1);
    EXPECT_EQ(live.takePublished(), std::vector<std::string>{});

    published.publish(11090);
    EXPECT_EQ(live.takePublished(), std::vector<std::string>{replacement});
    live.update();
    EXPECT_EQ(live.getAdditional(own, true).name(), replacement);
    EXPECT_EQ(live.getAdditional(own, true).val(), 11090.0);

    published.withdraw();
    live.update();
    EXPECT_EQ(live.getAdditional(own, true).val(), 120.0);
    EXPECT_EQ(watch.count("Live snapshot drops the dataref no longer published"), 2);
    EXPECT_EQ(watch.count("Dataref not found"), 0);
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
    // Each adds its own names after the ones they share, whichever added first.
    hostdata::defineFloat("extra/other", 2.0f);
    EXPECT_EQ(live.getAdditional("extra/other", false).val(), 2.0);
    EXPECT_EQ(live.heldNames().back(), "extra/other");
    EXPECT_FALSE(live.heldNumber("extra/name"));
    EXPECT_EQ(sample.heldNames().back(), "extra/name");
    EXPECT_FALSE(sample.heldNumber("extra/other"));
    EXPECT_EQ(sample.heldNumber("extra/name"), 1.0);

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
