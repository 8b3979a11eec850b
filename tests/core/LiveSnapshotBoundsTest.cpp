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
    std::uint64_t frameWithRefresh() {
        hostdata::host().runFrames(1);
        return lookupsOf([this] { live.update(); });
    }
    // A worker's copy asked for each name, as a monitor pass asks for the
    // names its conditions read.
    void workerAsksFor(const std::vector<std::string>& names) {
        AllDref copy = live.workerCopy();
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
