// The live snapshot against whatever names a server's profile brings and
// however often an aircraft's plug-in withdraws a dataref: the lookups a
// refresh and the main loop's check each second pay, the names it keeps and
// the lines it logs stay bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "rules/AircraftConfig.h"
#include "support/AircraftPluginDataref.h"
#include "support/ComponentState.h"

namespace {
constexpr std::size_t kMany = 10000;

std::vector<std::string> unknownNames(std::size_t count, std::size_t length = 0) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = "server/profile/unknown_" + std::to_string(i);
        if (name.size() < length) name.append(length - name.size(), 'x');
        names.push_back(std::move(name));
    }
    return names;
}

// Names an aircraft publishes, name i holding the value i.
std::vector<std::string> publishedNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("aircraft/published/value_" + std::to_string(i));
        hostdata::defineFloat(names.back(), static_cast<float>(i));
    }
    return names;
}

class LiveSnapshotBounds : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineBuiltinDatarefs();
        live.init({});
        live.update();
    }
    void TearDown() override {
        EXPECT_EQ(hostdata::offMainThreadCalls(), 0u);
        gwtest::resetComponents();
    }

    // The simulator's lookups that `work` made.
    template <typename Work>
    static std::uint64_t lookupsOf(Work work) {
        const std::uint64_t before = hostdata::host().dataRefLookups();
        work();
        return hostdata::host().dataRefLookups() - before;
    }
    // One frame, then the recorder's refresh of the live snapshot; its lookups.
    std::uint64_t frameWithRefresh() { return frameWithRefresh(live); }
    static std::uint64_t frameWithRefresh(AllDref& snapshot) {
        hostdata::host().runFrames(1);
        return lookupsOf([&snapshot] { snapshot.update(); });
    }
    // A worker's copy asked for each name, as a monitor pass asks for the
    // names its conditions read.
    void workerAsksFor(const std::vector<std::string>& names) { workerAsksFor(live, names); }
    static void workerAsksFor(AllDref& source, const std::vector<std::string>& names) {
        AllDref copy = source.workerCopy();
        std::thread worker([&] {
            for (const std::string& name : names)
                EXPECT_THROW(copy.getAdditional(name, false), AdditionalDatarefNotFoundException);
        });
        worker.join();
    }

    AllDref live{AllDref::Role::Live};
};
}  // namespace

// Ten thousand names a worker asked for are looked up a few at each refresh;
// asked again once looked up in vain, they cost nothing. The holder's line
// and the ask's line come for a few names, then once with the count of the
// others when the minute is over.
TEST_F(LiveSnapshotBounds, NamesAskedForAreLookedUpAFewAtEachRefresh) {
    const std::vector<std::string> names = unknownNames(kMany);
    LogWatch watch;
    workerAsksFor(names);
    const std::size_t refreshes = (kMany + AllDref::kLookupsPerRefresh - 1) / AllDref::kLookupsPerRefresh;
    std::uint64_t most = 0;
    for (std::size_t i = 0; i < refreshes; ++i) most = std::max(most, frameWithRefresh());
    EXPECT_EQ(most, AllDref::kLookupsPerRefresh);
    EXPECT_TRUE(live.pendingNames().empty());
    EXPECT_EQ(live.namesLookedUpInVain(), kMany);
    EXPECT_TRUE(live.lookedUpInVain(names.front()));
    EXPECT_TRUE(live.lookedUpInVain(names.back()));

    workerAsksFor(names);
    EXPECT_TRUE(live.pendingNames().empty());
    EXPECT_EQ(frameWithRefresh(), 0u);

    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):server/profile/"), 10);
    EXPECT_EQ(watch.count("is added to the live snapshot at its next refresh"), 10);
    hostdata::host().runFor(60.0);
    live.takePublished();  // the main loop's check, a minute later
    EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref): 9990 further lines not logged"), 1);
    EXPECT_EQ(watch.count("[DEBUG] Datarefs are added to the live snapshot at its next refreshes: 9990 further "
                          "lines not logged"),
              1);
    EXPECT_LE(watch.lines().size(), 25u) << watch.dump();
}

// Names looked up in vain on the simulator thread (a condition evaluated
// live reads them) are kept up to a number of names and of characters; what
// goes beyond is said once, and a name beyond is looked up again when read.
TEST_F(LiveSnapshotBounds, TheNamesLookedUpInVainAreKeptUpToABound) {
    const struct {
        std::size_t names;
        std::size_t length;
        std::size_t kept;
    } cases[] = {
        {AllDref::kMaxNamesKept + 500, 0, AllDref::kMaxNamesKept},
        {2000, 1000, AllDref::kMaxCharactersKept / 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.names) + " names of " + std::to_string(c.length) + " characters");
        AllDref snapshot(AllDref::Role::Live);
        const std::vector<std::string> names = unknownNames(c.names, c.length);
        LogWatch watch;
        for (const std::string& name : names)
            EXPECT_THROW(snapshot.getAdditional(name, false), AdditionalDatarefNotFoundException);
        EXPECT_EQ(snapshot.namesLookedUpInVain(), c.kept);
        EXPECT_TRUE(snapshot.lookedUpInVain(names[c.kept - 1]));
        EXPECT_FALSE(snapshot.lookedUpInVain(names[c.kept]));
        EXPECT_EQ(watch.count("[ERROR] Live snapshot keeps no more names"), 1);
        EXPECT_LE(watch.lines().size(), 12u) << watch.dump();

        const auto read = [&snapshot](const std::string& name) {
            return lookupsOf([&] { EXPECT_ANY_THROW(snapshot.getAdditional(name, false)); });
        };
        EXPECT_EQ(read(names.front()), 0u) << "kept: not looked up again";
        EXPECT_EQ(read(names.back()), 1u) << "beyond the bound: looked up again";
    }
}

// The main loop's check each second looks a share of the names looked up in
// vain up, every name in turn: a name published since is taken by the time
// its turn comes, with its line.
TEST_F(LiveSnapshotBounds, TheCheckEachSecondLooksUpAShareOfTheNamesInTurn) {
    const std::vector<std::string> names = unknownNames(kMany);
    for (const std::string& name : names) EXPECT_ANY_THROW(live.getAdditional(name, false));
    const std::size_t middle = kMany / 2;
    hostdata::defineFloat(names[middle], 1.0f);
    hostdata::defineFloat(names.back(), 2.0f);
    LogWatch watch;
    const std::size_t rounds = (kMany + AllDref::kNamesCheckedPerSecond - 1) / AllDref::kNamesCheckedPerSecond;
    std::vector<std::size_t> takenAt(2, 0);
    std::uint64_t most = 0;
    for (std::size_t second = 1; second <= rounds; ++second) {
        std::vector<std::string> taken;
        most = std::max(most, lookupsOf([&] { taken = live.takePublished(); }));
        for (const std::string& name : taken) takenAt[name == names.back() ? 1 : 0] = second;
    }
    EXPECT_EQ(most, AllDref::kNamesCheckedPerSecond);
    EXPECT_EQ(takenAt[0], middle / AllDref::kNamesCheckedPerSecond + 1);
    EXPECT_EQ(takenAt[1], rounds);
    EXPECT_EQ(live.heldNumber(names[middle]), 1.0);
    EXPECT_EQ(live.heldNumber(names.back()), 2.0);
    EXPECT_EQ(live.namesLookedUpInVain(), kMany - 2);
    EXPECT_EQ(watch.count("[INFO] Live snapshot takes the dataref published since its profile was applied: '"), 2);
}

// An aircraft's plug-in reloaded every 4 s for an hour withdraws its
// replacement and publishes it again: the live snapshot drops it and takes
// it again each time, reading the simulator's own meanwhile, and logs a few
// lines of each kind every ten minutes, with the count of the others.
TEST_F(LiveSnapshotBounds, AReplacementWithdrawnAndPublishedAgainEveryFourSecondsLogsAFewLines) {
    const std::string own = "sim/cockpit/radios/nav1_freq_hz";  // 120 here
    const std::string replacement = "a320/radios/nav1_freq";
    AircraftConfig::Instance()->replaceDref = {{own, replacement}};
    gwtest::AircraftPluginDataref published(replacement);
    published.publish(11030);
    live.init({replacement});
    hostdata::host().setFrameDuration(0.2);  // the recorder's refresh below 1000 m
    LogWatch watch;
    int readsOfTheOwn = 0;
    for (int frame = 1; frame <= 5 * 3600; ++frame) {
        if (frame % 20 == 0) published.withdraw();
        if (frame % 20 == 5) published.publish(11030);
        hostdata::host().runFrames(1);
        live.update();
        if (frame % 5 == 0) live.takePublished();
        readsOfTheOwn += live.getAdditional(own, true).val() == 120.0;
    }
    EXPECT_GT(readsOfTheOwn, 900);
    published.publish(11030);
    live.takePublished();
    EXPECT_EQ(live.getAdditional(own, true).val(), 11030.0);
    const std::string drops = "[ERROR] Live snapshot drops the dataref no longer published: ";
    const std::string takes = "[INFO] Live snapshot takes the dataref published since its profile was applied: ";
    EXPECT_EQ(watch.count(drops + "'" + replacement + "'"), 6 * 3);
    EXPECT_EQ(watch.count(takes + "'" + replacement + "'"), 6 * 3);
    EXPECT_EQ(watch.count(drops + "147 further lines not logged"), 5);
    EXPECT_EQ(watch.count(takes + "147 further lines not logged"), 5);
    EXPECT_LE(watch.lines().size(), 60u);
}

// Thousands of names the aircraft publishes, as a profile's replacement list
// (an initialisation) or a worker's asks bring them: the initialisation's
// frame looks up the built-in names and a few hundred of the list's, each
// refresh after it a few; the snapshot holds up to its room and says what
// goes beyond once; a name beyond it is read as any name not held: looked up
// and read at its read on the simulator thread.
TEST_F(LiveSnapshotBounds, ThousandsOfPublishedNamesCostEachFrameAShare) {
    const std::vector<std::string> names = publishedNames(kMany);
    const std::string own = "sim/cockpit/radios/nav1_freq_hz";  // 120 here
    AircraftConfig::Instance()->replaceDref = {{own, names[0]}};
    const std::size_t builtins = live.heldNames().size();
    const struct {
        const char* how;
        bool asked;
    } cases[] = {{"a profile's replacement list", false}, {"a worker's asks", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        AllDref snapshot(AllDref::Role::Live);
        snapshot.init({});
        snapshot.update();
        LogWatch watch;
        if (c.asked) {
            workerAsksFor(snapshot, names);
        } else {
            EXPECT_LE(lookupsOf([&] { snapshot.init(names); }), builtins + AllDref::kListLookupsAtOnce);
            EXPECT_EQ(snapshot.getAdditional(own, true).val(), 0.0) << "read through the replacement at once";
        }
        std::uint64_t most = 0;
        for (std::size_t i = 0; i < kMany / AllDref::kLookupsPerRefresh + 1; ++i)
            most = std::max(most, frameWithRefresh(snapshot));
        EXPECT_LE(most, AllDref::kLookupsPerRefresh);
        EXPECT_TRUE(snapshot.pendingNames().empty());
        const std::size_t lastHeld = AllDref::kMaxNamesHeld - builtins - 1;
        EXPECT_EQ(snapshot.heldNames().size(), AllDref::kMaxNamesHeld);
        EXPECT_EQ(snapshot.heldNumber(names[lastHeld]), static_cast<double>(lastHeld));
        EXPECT_FALSE(snapshot.heldNumber(names[lastHeld + 1]));
        EXPECT_EQ(watch.count("[ERROR] Live snapshot holds no more datarefs"), 1) << watch.dump();

        const std::uint64_t lookups =
            lookupsOf([&] { EXPECT_EQ(snapshot.getAdditional(names.back(), false).val(), kMany - 1.0); });
        EXPECT_EQ(lookups, 1u);
        EXPECT_EQ(snapshot.heldNames().size(), AllDref::kMaxNamesHeld);
        EXPECT_LE(watch.lines().size(), 30u) << watch.dump();
    }
}

// Names asked for and looked up in vain on the simulator thread meanwhile (the
// settings' "Check", the debug window, a take-over gathering names) wait no
// more: no refresh has thousands of them to drop.
TEST_F(LiveSnapshotBounds, NamesAskedForAndLookedUpElsewhereWaitNoMore) {
    const std::vector<std::string> names = unknownNames(kMany);
    workerAsksFor(names);
    ASSERT_EQ(live.pendingNames().size(), kMany);
    for (const std::string& name : names) EXPECT_ANY_THROW(live.getAdditional(name, false));
    EXPECT_TRUE(live.pendingNames().empty());
    EXPECT_EQ(frameWithRefresh(), 0u);
}

// A name no dataref can have (a JSON text may carry a NUL) is never looked
// up and matches no other name: on the simulator thread, asked by a worker,
// in a list of names; its line shows the NUL.
TEST_F(LiveSnapshotBounds, ANameHoldingANulIsNoDatarefsName) {
    const std::string agl = "sim/flightmodel/position/y_agl";
    const std::string read = agl + std::string(1, '\0') + "junk";
    const std::string asked = agl + std::string(1, '\0') + "asked";
    const std::string listed = agl + std::string(1, '\0') + "listed";
    LogWatch watch;
    EXPECT_EQ(lookupsOf([&] { EXPECT_THROW(live.getAdditional(read, false), AdditionalDatarefNotFoundException); }),
              0u);
    workerAsksFor({asked});
    EXPECT_EQ(frameWithRefresh(), 0u);
    try {
        live.init({listed});
        ADD_FAILURE() << "init held a name with a NUL";
    } catch (const AdditionalDatarefNotFoundException& e) {
        EXPECT_EQ(e.name(), listed);
    }
    live.update();
    const std::vector<std::string> held = live.heldNames();
    EXPECT_EQ(std::count(held.begin(), held.end(), agl), 1);
    EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const std::string& n) { return n.find('\0') != n.npos; }),
              0);
    for (const char* tail : {"junk", "asked", "listed"})
        EXPECT_EQ(watch.count("[ERROR] Dataref not found (ManagedDataref):" + agl + "\\u0000" + tail), 1) << tail;
}

// A name beyond the room of names looked up in vain, read once a second for
// ten minutes, is looked up at each read, as any name the snapshot does not
// keep, and never named in a line of its own: the room's line names the
// first name beyond it, then counts.
TEST_F(LiveSnapshotBounds, ANameBeyondTheRoomIsLookedUpAtEachReadAndNeverNamed) {
    for (const std::string& name : unknownNames(AllDref::kMaxNamesKept))
        EXPECT_ANY_THROW(live.getAdditional(name, false));
    const std::string beyond = "server/profile/beyond_the_room";
    LogWatch watch;
    std::uint64_t lookups = 0;
    for (int second = 0; second < 600; ++second) {
        hostdata::host().runFor(1.0);
        live.takePublished();  // the main loop's check each second
        lookups += lookupsOf([&] { EXPECT_ANY_THROW(live.getAdditional(beyond, false)); });
    }
    EXPECT_EQ(lookups, 600u);
    EXPECT_EQ(watch.count("Dataref not found (ManagedDataref):" + beyond), 0);
    EXPECT_EQ(watch.count("[ERROR] Live snapshot keeps no more names (10000 names or 1048576 characters of names "
                          "asked for, and as many looked up in vain): '" +
                          beyond + "'"),
              1);
    EXPECT_LE(watch.lines().size(), 2u) << watch.dump();
}
