// The aircraft profile in memory: defaults, file names from hostile aircraft
// names, the check-height list, equality and the JSON form.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ProfileTestSupport.h"
#include "analysis/Recorder.h"
#include "rules/AircraftConfig.h"

using nlohmann::ordered_json;

namespace {
// Collects the names of a check-height list in list order, so that a whole list can be compared
// with one vector of strings.
std::vector<std::string> namesOf(const AircraftConfig::CheckHeightsVector& list) {
    std::vector<std::string> names;
    for (const auto& h : list) names.push_back(h.getName());
    return names;
}

// Builds a check-height list whose entries differ only by name. Each entry has height 1000,
// condition "1" and an empty description. A list built from a std::vector holds exactly the given
// entries, even when there are none, unlike the default list with its built-in entry.
AircraftConfig::CheckHeightsVector heights(std::initializer_list<const char*> names) {
    std::vector<CheckHeight> list;
    for (const char* name : names) list.emplace_back(name, 1000, "1", "");
    return AircraftConfig::CheckHeightsVector(list);
}

using AircraftConfigTest = ProfileTest;
}  // namespace

// A default profile counts as empty(), yet it already holds one check height: "Default" at 1000 ft
// with condition "1", which always qualifies.
TEST_F(AircraftConfigTest, DefaultIsAnEmptyEnabledProfileWithTheBuiltInCheckHeight) {
    AircraftConfig profile;
    EXPECT_TRUE(profile.empty());
    EXPECT_TRUE(profile.enabled);
    EXPECT_TRUE(profile.autoUpdate);
    EXPECT_EQ(profile.taxiSpeed, 30);
    EXPECT_TRUE(profile.replaceDref.empty());
    EXPECT_TRUE(profile.requirementGroups.empty());
    EXPECT_EQ(profile.path, "");
    EXPECT_EQ(profile.fileName, "");
    ASSERT_EQ(profile.checkHeights.size(), 1u);
    const CheckHeight& builtIn = profile.checkHeights[0];
    EXPECT_EQ(builtIn.getName(), "Default");
    EXPECT_EQ(builtIn.getHeight(), 1000);
    EXPECT_EQ(builtIn.primaryCondition.getCondition(), "1");
    EXPECT_EQ(builtIn.description, "Default");
}

// The file name is the ICAO, then "_by_", then the first five bytes of the author, then ".gwcfg".
// A slash, backslash, newline, tab, NUL or DEL becomes '_', and a name that begins with '.' gets a
// leading '_'. For example, "../../x" becomes ".._.._x" and then "_.._.._x". "Laminar Research" is
// cut to "Lamin".
TEST_F(AircraftConfigTest, FileNameFromIcaoAndFiveCharactersOfTheAuthorCannotLeaveTheFolder) {
    struct Case {
        std::string icao, author, fileName;
    };
    const Case cases[] = {
        {"A320", "Abcdefgh", "A320_by_Abcde.gwcfg"},
        {"A320", "Ab Cdefg", "A320_by_Ab Cd.gwcfg"},  // the blank counts
        {"A320", "TS", "A320_by_TS.gwcfg"},
        {"A320", "", "A320_by_.gwcfg"},
        {"B738", "Zibo\xc3\xa9", "B738_by_Zibo\xc3.gwcfg"},  // bytes, not characters
        {"C172", "Laminar Research", "C172_by_Lamin.gwcfg"},
        {"../../x", "Abcdefgh", "_.._.._x_by_Abcde.gwcfg"},
        {"A320", "A/B", "A320_by_A_B.gwcfg"},
        {"A320", "..\\..", "A320_by_.._...gwcfg"},
        {".hidden", "X", "_.hidden_by_X.gwcfg"},
        {"..", "", "_.._by_.gwcfg"},
        {"A3\n20", "Ab\tc", "A3_20_by_Ab_c.gwcfg"},
        {std::string("A3") + '\0' + "20", '\x7f' + std::string("x"), "A3_20_by__x.gwcfg"},
    };
    for (const Case& c : cases) {
        AircraftConfig profile(c.icao, c.author, false);
        EXPECT_EQ(profile.fileName, c.fileName) << c.icao << " / " << c.author;
        // The path is always the fixed relative folder plus the file name, so a sanitised name
        // keeps the file inside that folder.
        EXPECT_EQ(profile.path, "./Output/preferences/Glideward/aircraftConfigs/" + c.fileName);
        // The names themselves stay as the simulator gives them.
        EXPECT_EQ(profile.getICAO(), c.icao);
        EXPECT_EQ(profile.getAuthor(), c.author);
    }
}

// An index of -1 means no manual choice. Setting one index clears the flag on the one set before.
TEST_F(AircraftConfigTest, ManualCheckHeightChoice) {
    auto list = heights({"A", "B", "C"});
    EXPECT_EQ(list.get_manual_preselect(), -1);
    list.set_manual_preselect(1);
    EXPECT_EQ(list.get_manual_preselect(), 1);
    list.set_manual_preselect(2);
    EXPECT_EQ(list.get_manual_preselect(), 2);
    EXPECT_FALSE(list[1].manualPreselect);  // only one at a time
    list.set_manual_preselect(-1);
    EXPECT_EQ(list.get_manual_preselect(), -1);

    // Index 0 is chosen first, so the -1 after the out-of-bounds call shows that a failed call
    // also drops the earlier choice.
    list.set_manual_preselect(0);
    ProfileLog log;
    list.set_manual_preselect(3);
    EXPECT_EQ(list.get_manual_preselect(), -1);
    EXPECT_EQ(log.count("[ERROR] Could not preselect check height. Index (3) out of bounds"), 1)
        << log.dump();

    list.set_manual_preselect(2);
    list.remove_manual_preselect();
    EXPECT_EQ(list.get_manual_preselect(), -1);

    // A list built from an empty vector has no entries at all, so even index 0 is out of bounds.
    AircraftConfig::CheckHeightsVector none{std::vector<CheckHeight>{}};
    EXPECT_EQ(none.get_manual_preselect(), -1);
    ProfileLog emptyLog;
    none.set_manual_preselect(0);
    EXPECT_TRUE(emptyLog.has("Index (0) out of bounds"));
}

// Erasing the only entry puts the built-in "Default" back and drops a manual choice that pointed
// at it. An index outside the list changes nothing.
TEST_F(AircraftConfigTest, ErasingTheLastCheckHeightBringsBackTheBuiltInOne) {
    auto two = heights({"A", "B"});
    two.erase(0);
    EXPECT_EQ(namesOf(two), (std::vector<std::string>{"B"}));

    // A default-constructed list starts with the built-in entry, so erasing index 0 empties it
    // before the built-in one returns.
    AircraftConfig::CheckHeightsVector builtIn;
    builtIn.set_manual_preselect(0);
    builtIn.erase(0);
    EXPECT_EQ(namesOf(builtIn), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(builtIn.get_manual_preselect(), -1);

    builtIn.erase(5);  // outside: ignored
    EXPECT_EQ(builtIn.size(), 1u);
}

// The other profile differs in ICAO, author, dataref replacements, manual choice and download
// flag, yet it still compares equal. Those fields are outside equality; the rules below are inside
// it.
TEST_F(AircraftConfigTest, EqualityComparesRulesNotIdentity) {
    AircraftConfig a("A320", "Abcdefgh", false);
    a.requirementGroups.emplace_back(Requirement{});

    AircraftConfig otherAircraft("B738", "Zibo", false);
    otherAircraft.requirementGroups = a.requirementGroups;
    otherAircraft.replaceDref.emplace_back("sim/a", "plane/a");
    otherAircraft.checkHeights.set_manual_preselect(0);
    otherAircraft.downloadPending = true;
    EXPECT_EQ(a, otherAircraft);

    // Copies the profile and first confirms the copy is equal. It then applies one change and
    // reports whether that single change breaks equality.
    const auto differs = [&](auto change) {
        AircraftConfig copy = a;
        EXPECT_EQ(copy, a);
        change(copy);
        return copy != a;
    };
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.taxiSpeed = 20; }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.enabled = false; }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.autoUpdate = false; }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.requirementGroups.clear(); }));
    EXPECT_TRUE(differs([](AircraftConfig& p) {
        p.requirementGroups[0].requirements[0].primaryCondition.setCondition("0");
    }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.checkHeights[0].setHeight(500); }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.checkHeights[0].description = "x"; }));
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.checkHeights[0].setName("x"); }));
    EXPECT_TRUE(
        differs([](AircraftConfig& p) { p.checkHeights[0].primaryCondition.setCondition("0"); }));
    // Adding an entry changes the count of check heights, which equality also compares.
    EXPECT_TRUE(differs([](AircraftConfig& p) { p.checkHeights.push_back(CheckHeight()); }));
}

// ordered_json keeps insertion order and the result is compared as dumped text. The keys must
// therefore come out exactly as enabled, acf, speed, autoUpdate, replace_dref, checkHeights,
// requirementGroups.
TEST_F(AircraftConfigTest, WritesEveryKeyInOrder) {
    AircraftConfig profile("A320", "Abcdefgh", false);
    EXPECT_EQ(
        profile.to_json().dump(),
        R"({"enabled":true,"acf":{"icao":"A320","author":"Abcdefgh"},"speed":{"taxi":30},)"
        R"("autoUpdate":true,"replace_dref":[],"checkHeights":[{"name":"Default","height":1000,)"
        R"("primaryCondition":"1","description":"Default"}],"requirementGroups":[]})");
}

TEST_F(AircraftConfigTest, EveryFieldSurvivesARoundTrip) {
    AircraftConfig original("A320", "Abcdefgh", false);
    original.enabled = false;
    original.autoUpdate = false;
    original.taxiSpeed = 12;
    original.replaceDref = {{"sim/flightmodel/position/y_agl", "a320/agl"}, {"sim/b", "a320/b"}};
    original.checkHeights = heights({"Visual", "ILS"});
    RequirementGroup group(Requirement{});
    group.setGroupName("Stable");
    original.requirementGroups = {group, RequirementGroup(Requirement{})};

    AircraftConfig read("A320", "Abcdefgh", false);
    ProfileLog log;
    ASSERT_TRUE(read.from_json(original.to_json(), false));
    EXPECT_EQ(read, original);
    // The replacement list is checked on its own because equality ignores it (see the comparison
    // test above).
    EXPECT_EQ(read.replaceDref, original.replaceDref);
    EXPECT_EQ(read.to_json(), original.to_json());
    EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
}

// Every field goes back to its default: enabled and autoUpdate true, taxi speed 30. The check
// heights, however, end up empty rather than holding the built-in entry. With no "acf" key, no
// mismatch line is logged.
TEST_F(AircraftConfigTest, AnEmptyObjectGivesNoCheckHeightsAtAll) {
    AircraftConfig profile("A320", "Abcdefgh", false);
    profile.taxiSpeed = 10;
    profile.enabled = false;
    profile.requirementGroups.emplace_back(Requirement{});
    profile.replaceDref.emplace_back("a", "b");
    ProfileLog log;
    ASSERT_TRUE(profile.from_json(ordered_json::object(), false)) << log.dump();
    EXPECT_TRUE(profile.enabled);
    EXPECT_TRUE(profile.autoUpdate);
    EXPECT_EQ(profile.taxiSpeed, 30);
    EXPECT_TRUE(profile.checkHeights.empty());
    EXPECT_TRUE(profile.requirementGroups.empty());
    EXPECT_TRUE(profile.replaceDref.empty());
    EXPECT_FALSE(log.has("missmatch"));
}

// A file for another aircraft is still read and returns true. The profile keeps its own ICAO and
// author, and each differing name logs one error line. Neither line appears when either name in
// the file is "default" or the ICAO is missing.
TEST_F(AircraftConfigTest, AProfileOfAnotherAircraftIsReadButReported) {
    struct Case {
        const char* acf;
        bool icaoLine, authorLine;
    };
    const Case cases[] = {
        {R"({"icao": "B738", "author": "Xyz"})", true, true},
        {R"({"icao": "A320", "author": "Xyz"})", false, true},
        {R"({"icao": "B738", "author": "Abcdefgh"})", true, false},
        {R"({"icao": "B738", "author": "default"})", false, false},
        {R"({"icao": "default", "author": "Xyz"})", false, false},
        {R"({"author": "Xyz"})", false, false},
    };
    for (const Case& c : cases) {
        AircraftConfig profile("A320", "Abcdefgh", false);
        ordered_json j = ordered_json::object();
        j["acf"] = ordered_json::parse(c.acf);
        ProfileLog log;
        EXPECT_TRUE(profile.from_json(j, false));
        EXPECT_EQ(profile.getICAO(), "A320");
        EXPECT_EQ(profile.getAuthor(), "Abcdefgh");
        EXPECT_EQ(log.count("[ERROR] Aircraft ICAO missmatch. Looks like there is an mistake in "
                            "the loaded profile.\nProfile:B738;\nCurrent:A320;"),
                  c.icaoLine ? 1 : 0)
            << c.acf << log.dump();
        EXPECT_EQ(log.count("[ERROR] Aircraft Author missmatch. Looks like there is an mistake in "
                            "the loaded profile. Maybe the profile was not designed for this "
                            "aircraft.\nProfile:Xyz;\nCurrent:Abcdefgh;"),
                  c.authorLine ? 1 : 0)
            << c.acf << log.dump();
    }
}

// With the second argument true, only "acf" is taken from the document. Taxi speed, enabled, check
// heights and replacements all stay as they were, and the live dataref snapshot is not
// re-initialised.
TEST_F(AircraftConfigTest, HeaderOnlyTakesTheAircraftFromTheFileAndNothingElse) {
    // The live snapshot holds a name a component asked for; re-initialising
    // it would drop that name.
    AllDref& live = Recorder::Instance()->liveSnapshot;
    // The snapshot is initialised first. Then one extra name is requested, so that a later
    // re-initialisation shows up as that name going missing.
    Recorder::Instance()->init();
    hostdata::defineFloat("test/asked", 1);
    live.getAdditional("test/asked", false);
    const std::vector<std::string> held = live.heldNames();

    AircraftConfig profile;
    profile.checkHeights = heights({"Kept"});
    profile.replaceDref.emplace_back("a", "b");
    ProfileLog log;
    ASSERT_TRUE(profile.from_json(
        ordered_json::parse(R"({"speed": {"taxi": 20}, "enabled": false, "checkHeights": []})"),
        true));
    EXPECT_EQ(live.heldNames(), held);
    EXPECT_FALSE(log.has("Init datarefs")) << log.dump();
    // Without an "acf" key the header read leaves both names at "default".
    EXPECT_EQ(profile.getICAO(), "default");
    EXPECT_EQ(profile.getAuthor(), "default");
    EXPECT_EQ(profile.taxiSpeed, 20);
    EXPECT_FALSE(profile.enabled);
    EXPECT_EQ(namesOf(profile.checkHeights), (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(profile.replaceDref.size(), 1u);

    AircraftConfig named;
    ASSERT_TRUE(named.from_json(
        ordered_json::parse(R"({"acf": {"icao": "B738", "author": "Zibo"}})"), true));
    EXPECT_EQ(named.getICAO(), "B738");
    EXPECT_EQ(named.getAuthor(), "Zibo");
    EXPECT_EQ(live.heldNames(), held);

    // A full reading does re-initialise it.
    ASSERT_TRUE(named.from_json(ordered_json::object(), false));
    // Only one init line appears, because neither header-only read logged one.
    EXPECT_EQ(log.count("[DEBUG] Init datarefs_begin"), 1);
    // The full read re-initialises the snapshot and drops the one name requested above.
    EXPECT_EQ(live.heldNames().size(), held.size() - 1);
}

// A profile without ICAO and author refuses to read, returns false and leaves the taxi speed at
// 30.
TEST_F(AircraftConfigTest, AnEmptyProfileReadsNothing) {
    AircraftConfig profile;
    ProfileLog log;
    EXPECT_FALSE(profile.from_json(ordered_json::parse(R"({"speed": {"taxi": 5}})"), false));
    EXPECT_EQ(profile.taxiSpeed, 30);
    EXPECT_EQ(log.count("[ERROR] AircraftConfig::from_json: ICAO/Author not set. Aborting."), 1);
}

// Reading stops at the first JSON error and returns false, keeping whatever it assigned before.
// The taxi speed 12.7 is stored as 12. The old replacement list is replaced, and only the pair
// before the entry with no "new" key survives.
TEST_F(AircraftConfigTest, AReadingErrorKeepsWhatWasReadBeforeIt) {
    AircraftConfig profile("A320", "Abcdefgh", false);
    profile.replaceDref.emplace_back("old", "list");
    const ordered_json file = ordered_json::parse(R"({
        "speed": {"taxi": 12.7},
        "checkHeights": [{"name": "New", "height": 800}],
        "requirementGroups": [{"name": "G", "requirements": []}],
        "replace_dref": [{"old": "a", "new": "b"}, {"old": "c"}, {"old": "d", "new": "e"}]
    })");
    ProfileLog log;
    EXPECT_FALSE(profile.from_json(file, false));
    EXPECT_EQ(profile.taxiSpeed, 12);
    EXPECT_EQ(namesOf(profile.checkHeights), (std::vector<std::string>{"New"}));
    ASSERT_EQ(profile.requirementGroups.size(), 1u);
    EXPECT_EQ(profile.replaceDref, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));
    EXPECT_EQ(log.count("[ERROR] JSON exception in (bool AircraftConfig::from_json("), 1)
        << log.dump();
}

// Each wrong type throws inside from_json. The exception is caught there, one error line is
// logged, and false is returned. A top-level array fails the same way.
TEST_F(AircraftConfigTest, WrongShapesAreRejected) {
    const char* cases[] = {
        R"({"speed": 25})",
        R"({"acf": "A320"})",
        R"({"acf": {"icao": 320}})",
        R"({"enabled": 1})",
        R"({"speed": {"taxi": "fast"}})",
        R"({"replace_dref": ["sim/a"]})",
        R"({"replace_dref": [{"old": "a", "new": 5}]})",
        R"([1, 2])",
    };
    for (const char* json : cases) {
        AircraftConfig profile("A320", "Abcdefgh", false);
        ProfileLog log;
        EXPECT_FALSE(profile.from_json(ordered_json::parse(json), false)) << json;
        EXPECT_EQ(log.count("JSON exception in (bool AircraftConfig::from_json("), 1)
            << json << log.dump();
    }
}

// Each reader, given an array instead of an object, logs its own signature with "(const
// ordered_json&, bool)" and the library's type_error text.
TEST_F(AircraftConfigTest, EveryReaderNamesItselfInItsFailureLine) {
    // The reader's own signature, written as the profile's readers are
    // declared, not that of a helper inside it.
    struct Case {
        std::string function;
        std::function<void()> read;
    };
    const ordered_json notAnObject = ordered_json::parse("[1]");
    const Case cases[] = {
        {"void Requirement::from_json", [&] { Requirement().from_json(notAnObject, false); }},
        {"void CheckHeight::from_json", [&] { CheckHeight().from_json(notAnObject, false); }},
        {"void RequirementGroup::from_json",
         [&] { RequirementGroup(Requirement{}).from_json(notAnObject, false); }},
        {"bool AircraftConfig::from_json",
         [&] { AircraftConfig("A320", "Abcdefgh", false).from_json(notAnObject, false); }},
    };
    for (const Case& c : cases) {
        ProfileLog log;
        c.read();
        EXPECT_EQ(log.count("[ERROR] JSON exception in (" + c.function +
                            "(const ordered_json&, bool)) = [json.exception.type_error."),
                  1)
            << c.function << log.dump();
        // Exactly one such line is logged, so no nested or outer reader logs the same failure a
        // second time.
        EXPECT_EQ(log.count("JSON exception in"), 1) << log.dump();
    }
}

namespace {
// A value nested `levels` deep, built without any copy.
ordered_json nestedValue(int levels) {
    // Wraps the value in one more array per level, moving each level into the next so that no
    // level is ever copied.
    ordered_json value = 1;
    for (int i = 0; i < levels; ++i) {
        ordered_json level = ordered_json::array();
        level.push_back(std::move(value));
        value = std::move(level);
    }
    return value;
}
}  // namespace

// A document handed to the readers directly (a download, a report's profile)
// need not come through the file's nesting limit. The readers look at its
// parts in place: a copy of one would recurse as deep as it nests.
TEST_F(AircraftConfigTest, ReadersLookAtTheDocumentsPartsInPlace) {
    // 100000 levels, so that any copy of one of these parts would recurse that deep. Every "x" key
    // is one the readers do not know.
    constexpr int kLevels = 100000;
    // Every key exists before a deep value goes in: an object that grows
    // copies its members, and so would this test.
    ordered_json requirement = {{"name", "Sink"}, {"primaryCondition", "1"}, {"x", nullptr}};
    ordered_json group = {{"name", "Stable"}, {"requirements", ordered_json::array()}, {"x", nullptr}};
    ordered_json height = {{"name", "Visual"}, {"height", 500}, {"x", nullptr}};
    ordered_json document = {{"acf", {{"icao", "A320"}, {"author", "Abcdefgh"}, {"x", nullptr}}},
                             {"speed", {{"taxi", 12}, {"x", nullptr}}},
                             {"checkHeights", ordered_json::array()},
                             {"requirementGroups", ordered_json::array()},
                             {"x", nullptr}};
    // The deep values are assigned to "x" keys that already exist, and each part is moved into its
    // parent: the requirement into the group, then the height and the group into the document.
    requirement["x"] = nestedValue(kLevels);
    group["requirements"].push_back(std::move(requirement));
    group["x"] = nestedValue(kLevels);
    height["x"] = nestedValue(kLevels);
    document["acf"]["x"] = nestedValue(kLevels);
    document["speed"]["x"] = nestedValue(kLevels);
    document["checkHeights"].push_back(std::move(height));
    document["requirementGroups"].push_back(std::move(group));
    document["x"] = nestedValue(kLevels);

    AircraftConfig profile("A320", "Abcdefgh", false);
    ProfileLog log;
    // The readers must skip every "x" key without copying it and still read each known field.
    ASSERT_TRUE(profile.from_json(document, false));
    EXPECT_EQ(profile.taxiSpeed, 12);
    ASSERT_EQ(profile.checkHeights.size(), 1u);
    EXPECT_EQ(profile.checkHeights[0].getHeight(), 500);
    ASSERT_EQ(profile.requirementGroups.size(), 1u);
    EXPECT_EQ(profile.requirementGroups[0].getGroupName(), "Stable");
    ASSERT_EQ(profile.requirementGroups[0].requirements.size(), 1u);
    EXPECT_EQ(profile.requirementGroups[0].requirements[0].getName(), "Sink");
    EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
}
