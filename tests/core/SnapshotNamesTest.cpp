// The live snapshot's bookkeeping of names on its own: where a name goes from
// asked for to looked up, and what a refresh takes of the names waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SnapshotNames.h"

namespace {
std::vector<std::string> namesOf(const std::vector<SnapshotNames::Lookup>& lookups) {
    std::vector<std::string> names;
    for (const SnapshotNames::Lookup& lookup : lookups) names.push_back(lookup.name);
    return names;
}

const auto heldNone = [](const std::string&) { return false; };
}  // namespace

// A list's own names come before the names asked for, each once; a name of
// the list looked up in vain before is looked up quietly; a name found or
// looked up in vain leaves every queue, and one looked up in vain is not
// asked for again.
TEST(SnapshotNames, ANameGoesFromAskedForToLookedUpOnce) {
    SnapshotNames names(true);
    names.notFound("acf/missing", false);
    names.ask("acf/asked");
    names.ask("acf/asked");
    names.ask("acf/missing");
    EXPECT_TRUE(names.list("acf/listed"));
    EXPECT_TRUE(names.list("acf/missing"));
    const std::vector<SnapshotNames::Lookup> share = names.nextLookups(heldNone);
    EXPECT_EQ(namesOf(share), (std::vector<std::string>{"acf/listed", "acf/missing", "acf/asked"}));
    ASSERT_EQ(share.size(), 3u);
    EXPECT_FALSE(share[0].quietly);
    EXPECT_TRUE(share[1].quietly);
    EXPECT_TRUE(names.nextLookups(heldNone).empty());

    names.ask("acf/gone");
    names.notFound("acf/gone", false);
    names.ask("acf/held");
    names.found("acf/held");
    EXPECT_TRUE(names.askedNames().empty());
    EXPECT_TRUE(names.nextLookups(heldNone).empty());
    EXPECT_TRUE(names.lookedUpInVain("acf/gone"));
    EXPECT_FALSE(names.lookedUpInVain("acf/held"));
}

// The names asked for a list since replaced are dropped a bounded share at
// each refresh, and a name asked for since waits behind them; a name asked
// again for the new list is not dropped.
TEST(SnapshotNames, AsksOfAReplacedListAreDroppedAShareAtEachRefresh) {
    SnapshotNames names(true);
    const std::size_t stale = 10 * SnapshotNames::kStaleAsksDroppedPerRefresh;
    for (std::size_t i = 0; i < stale; ++i) names.ask("server/old_list/name_" + std::to_string(i));
    names.newList();
    EXPECT_TRUE(names.askedNames().empty());
    names.ask("server/old_list/name_5");
    names.ask("acf/new");
    std::size_t refreshes = 0;
    std::vector<std::string> lookedUp;
    while (lookedUp.empty() && refreshes < stale) {
        lookedUp = namesOf(names.nextLookups(heldNone));
        ++refreshes;
    }
    EXPECT_EQ(refreshes, stale / SnapshotNames::kStaleAsksDroppedPerRefresh);
    EXPECT_EQ(lookedUp, (std::vector<std::string>{"server/old_list/name_5", "acf/new"}));
}

// A refresh looks up a bounded share of the names waiting, the list's first.
TEST(SnapshotNames, ARefreshTakesABoundedShare) {
    SnapshotNames names(true);
    for (std::size_t i = 0; i < SnapshotNames::kLookupsPerRefresh; ++i)
        EXPECT_TRUE(names.list("acf/listed_" + std::to_string(i)));
    names.ask("acf/asked");
    const std::vector<std::string> first = namesOf(names.nextLookups(heldNone));
    EXPECT_EQ(first.size(), SnapshotNames::kLookupsPerRefresh);
    EXPECT_EQ(first.back(), "acf/listed_" + std::to_string(SnapshotNames::kLookupsPerRefresh - 1));
    EXPECT_EQ(namesOf(names.nextLookups(heldNone)), std::vector<std::string>{"acf/asked"});
}
