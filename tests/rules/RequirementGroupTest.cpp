// Requirement groups and the list that keeps at least one element: what a
// file yields, what gets written back, names and equality.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "ProfileTestSupport.h"
#include "rules/RequirementGroup.h"

using nlohmann::ordered_json;

namespace {
// Builds a requirement with this name and primary condition text; the lists below compare these
// names to check order.
Requirement named(const std::string& name, const std::string& primary = "1") {
    Requirement r;
    r.setName(name);
    r.primaryCondition.setCondition(primary);
    return r;
}

// Names in list order, so erase, shift and reads can be checked element by element.
std::vector<std::string> namesOf(const MinVector<Requirement>& list) {
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r.getName());
    return names;
}
}  // namespace

// A default MinVector holds one default requirement, and erase never removes the last one.
// Out-of-range indices such as 7 and -1 are ignored. Only clear() can empty it, and erase(0) on
// the empty list leaves it empty.
TEST(MinVectorTest, KeepsItsLastElement) {
    MinVector<Requirement> list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].getName(), "Untitled requirement");
    list.erase(0);
    EXPECT_EQ(list.size(), 1u);

    MinVector<Requirement> three(std::vector<Requirement>{named("a"), named("b"), named("c")});
    three.erase(1);
    EXPECT_EQ(namesOf(three), (std::vector<std::string>{"a", "c"}));
    three.erase(7);  // outside: ignored
    three.erase(-1);
    EXPECT_EQ(namesOf(three), (std::vector<std::string>{"a", "c"}));
    three.clear();  // clearing may still empty it
    three.erase(0);
    EXPECT_TRUE(three.empty());
}

// shift swaps the element at index with the one at index + offset and returns the new index.
// Offset 2 from 0 swaps a and c directly, without rotating b. A target outside the list changes
// nothing and returns the index. An index itself outside the list is logged and returns 0.
TEST(MinVectorTest, ShiftSwapsWithTheNeighbourAtTheOffsetOrChangesNothing) {
    const struct {
        int index, offset;
        std::vector<std::string> after;
        int returned;
        bool logged;
    } cases[] = {
        {1, -1, {"b", "a", "c"}, 0, false},
        {1, 1, {"a", "c", "b"}, 2, false},
        {0, -1, {"a", "b", "c"}, 0, false},  // no neighbour: the index comes back
        {2, 1, {"a", "b", "c"}, 2, false},
        {0, 2, {"c", "b", "a"}, 2, false},
        {3, -1, {"a", "b", "c"}, 0, true},  // outside the list: logged, the first element
        {-1, 1, {"a", "b", "c"}, 0, true},
    };
    for (const auto& c : cases) {
        ProfileLog log;
        MinVector<Requirement> list(std::vector<Requirement>{named("a"), named("b"), named("c")});
        EXPECT_EQ(list.shift(c.index, c.offset), c.returned) << c.index << " by " << c.offset;
        EXPECT_EQ(namesOf(list), c.after) << c.index << " by " << c.offset;
        EXPECT_EQ(log.count("[ERROR] Could not shift vector: "), c.logged ? 1 : 0) << c.index << " by " << c.offset;
    }
}

// A group built from one requirement has no name of its own, so it shows the requirement's name
// and writes only the requirements key.
TEST(RequirementGroupTest, AGroupMadeFromARequirementHoldsOnlyThatOne) {
    RequirementGroup group(named("Flaps set"));
    EXPECT_TRUE(group.isSingleRequirement());
    EXPECT_EQ(group.getGroupOrReqName(), "Flaps set");
    EXPECT_FALSE(group.templateTitle.has_value());
    EXPECT_EQ(group.to_json().dump(),
              R"({"requirements":[)" + named("Flaps set").to_json().dump() + "]}");
    EXPECT_EQ(RequirementGroup(Requirement()).getGroupOrReqName(), "Untitled requirement");
}

// All three forms (empty array, missing key, null) read as an empty list. Reading sets
// templateTitle to an empty string, which a constructed group lacks. The empty group writes
// requirements as null.
TEST(RequirementGroupTest, NoRequirementsReadAsAnEmptyGroupThatWritesNull) {
    for (const char* json : {R"({"requirements": []})", R"({})", R"({"requirements": null})"}) {
        ProfileLog log;
        RequirementGroup group(ordered_json::parse(json), false);
        EXPECT_TRUE(group.requirements.empty()) << json;
        EXPECT_EQ(group.getGroupName(), "");
        ASSERT_TRUE(group.templateTitle.has_value());
        EXPECT_EQ(*group.templateTitle, "");
        EXPECT_TRUE(group.isLiveCapable());
        EXPECT_FALSE(group.isSingleRequirement());
        EXPECT_EQ(group.getGroupOrReqName(), "");
        EXPECT_EQ(group.to_json().dump(), R"({"requirements":null})");
        EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
    }
}

// Only the exact lowercase "requirement" is refused. setGroupName returns false and the previous
// name "Stable" stays. Other case, the plural and the empty name are accepted. A file naming its
// group "requirement" reads with an empty name.
TEST(RequirementGroupTest, TheNameRequirementIsRefused) {
    struct Case {
        const char* given;
        const char* stored;
        bool accepted;
    };
    const Case cases[] = {{"requirement", "Stable", false},
                          {"Requirement", "Requirement", true},
                          {"requirements", "requirements", true},
                          {"", "", true},
                          {"Approach", "Approach", true}};
    for (const Case& c : cases) {
        RequirementGroup group(Requirement{});
        group.setGroupName("Stable");
        EXPECT_EQ(group.setGroupName(c.given), c.accepted) << c.given;
        EXPECT_EQ(group.getGroupName(), c.stored) << c.given;
    }
    RequirementGroup read(ordered_json::parse(R"({"name": "requirement", "requirements": []})"),
                          false);
    EXPECT_EQ(read.getGroupName(), "");
}

// to_json writes the name first. Reading drops the unknown colour key and keeps templateTitle.
// Equality ignores templateTitle and to_json never writes it, so the group writes back exactly j.
TEST(RequirementGroupTest, RoundTripKeepsNameAndOrderAndDropsUnknownKeys) {
    RequirementGroup group(named("first", "1"));
    group.requirements.push_back(named("second", "0"));
    group.requirements.push_back(named("third", "1 == 1"));
    group.setGroupName("Stable");
    const ordered_json j = group.to_json();
    EXPECT_EQ(j.begin().key(), "name");

    ordered_json withExtras = j;
    withExtras["templateTitle"] = "Airline";
    withExtras["colour"] = "blue";
    RequirementGroup back(withExtras, false);
    EXPECT_EQ(back, group);
    EXPECT_EQ(namesOf(back.requirements), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(*back.templateTitle, "Airline");
    EXPECT_EQ(back.to_json(), j);
}

// Members of an object are walked in their stored order, so x then y yields b then a. A string is
// walked as one element. That element's Requirement::from_json throws and logs once, and the
// requirement is still appended with its defaults.
TEST(RequirementGroupTest, RequirementsGivenAsAnObjectOrASingleValueAreWalkedLikeTheLibrary) {
    const ordered_json members = ordered_json::parse(
        R"({"requirements": {"x": {"name": "b", "primaryCondition": "1"},
                             "y": {"name": "a", "primaryCondition": "1"}}})");
    EXPECT_EQ(namesOf(RequirementGroup(members, false).requirements),
              (std::vector<std::string>{"b", "a"}));

    ProfileLog log;
    RequirementGroup single(ordered_json::parse(R"({"requirements": "oops"})"), false);
    ASSERT_EQ(single.requirements.size(), 1u);  // appended with its defaults
    EXPECT_EQ(single.requirements[0].getName(), "Untitled requirement");
    EXPECT_EQ(log.count("xception in (void Requirement::from_json("), 1) << log.dump();
}

// The requirements key is read before name. The wrong name type stops the reading there: the
// requirement already read is kept, the name stays empty and templateTitle is never set. Exactly
// one error is logged.
TEST(RequirementGroupTest, AWrongNameTypeKeepsTheRequirementsReadBeforeIt) {
    ProfileLog log;
    RequirementGroup group(
        ordered_json::parse(
            R"({"requirements": [{"name": "kept", "primaryCondition": "1"}], "name": 5})"),
        false);
    EXPECT_EQ(namesOf(group.requirements), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(group.getGroupName(), "");
    EXPECT_FALSE(group.templateTitle.has_value());
    EXPECT_EQ(log.count("JSON exception in (void RequirementGroup::from_json("), 1) << log.dump();
    EXPECT_EQ(log.count("[ERROR]"), 1);
}

// Equality ignores templateTitle but compares the name, the description and the requirements one
// by one in order, so reordering or removing one makes groups differ.
TEST(RequirementGroupTest, EqualityFollowsNameDescriptionAndRequirementsInOrder) {
    RequirementGroup a(named("x"));
    a.requirements.push_back(named("y"));
    RequirementGroup b = a;
    b.templateTitle = "Template";
    EXPECT_EQ(a, b);

    RequirementGroup reordered(named("y"));
    reordered.requirements.push_back(named("x"));
    EXPECT_NE(a, reordered);

    RequirementGroup described = a;
    described.groupDescription = "About";
    EXPECT_NE(a, described);

    RequirementGroup renamed = a;
    renamed.setGroupName("Named");
    EXPECT_NE(a, renamed);

    RequirementGroup shorter = a;
    shorter.requirements.erase(1);
    EXPECT_NE(a, shorter);
}

// lastFailed is the latest lastFalse among primary conditions only, and never earlier than 6000 s
// ago: 7200 s ago gives now - 6000 s. A primary that is false now gives now. Flooring now to whole
// seconds keeps these comparisons exact.
TEST(RequirementGroupTest, LastFailedIsTheLatestPrimaryFailureOfTheLast6000Seconds) {
    using std::chrono::seconds;
    RequirementGroup group(named("a"));
    group.requirements.push_back(named("b"));
    const gw::UtcTime now = std::chrono::floor<seconds>(gw::utcNow());

    group.requirements[0].primaryCondition.lastFalse = now - seconds(20);
    group.requirements[1].primaryCondition.lastFalse = now - seconds(10);
    group.requirements[1].secondaryCondition.lastFalse = now;  // only primaries count
    EXPECT_EQ(group.lastFailed(), now - seconds(10));

    for (auto& r : group.requirements) r.primaryCondition.lastFalse = now - seconds(7200);
    EXPECT_EQ(group.lastFailed(), now - seconds(6000));

    group.requirements[0].primaryCondition.setCondition("0");  // false now
    EXPECT_EQ(group.lastFailed(), now);
}

// setAnalysisTree returns true and hands the tree to each requirement, so both conditions read x
// == 1. A condition that reads $analysis makes the group not live capable.
TEST(RequirementGroupTest, AnalysisTreeReachesEveryRequirement) {
    RequirementGroup group(named("a", "$analysis.x == 1"));
    group.requirements.push_back(named("b", "$analysis.x == 1"));
    EXPECT_TRUE(group.setAnalysisTree(ordered_json::parse(R"({"x": 1})")));
    for (auto& r : group.requirements) EXPECT_TRUE(r.primaryCondition.isMet().met) << r.getName();
    EXPECT_FALSE(group.isLiveCapable());
}
