// Requirements: defaults, the JSON form with its asymmetric defaults, type
// lookups and the equality the profile comparison relies on.
#include <gtest/gtest.h>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "ProfileTestSupport.h"
#include "rules/Requirement.h"

using nlohmann::ordered_json;

namespace {
// ordered_json keeps insertion order, so this gives the order in which to_json writes its keys and
// shows which keys it leaves out.
std::vector<std::string> keysOf(const ordered_json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Every field differs from its default, so a round trip covers all keys. Each change in the
// equality test moves a field away from these values.
Requirement fullRequirement() {
    Requirement r;
    r.setName("Stable approach");
    r.type = 1;
    r.primaryCondition.setCondition("$sim/flightmodel/position/vh_ind_fpm > -1000");
    r.secondaryCondition.setCondition("$.not_vis_app");
    r.beginConditionMarker.setCondition("#TD-3000ms");
    r.endConditionMarker.setCondition("#INSTANT");
    r.secondaryConditionMarker.setCondition("#TD_FIRST");
    r.tolerance = 1500;
    r.description = "Sink rate below 1000 fpm";
    return r;
}
}  // namespace

// to_json leaves out the fields at their defaults: secondary condition "1", its marker, tolerance
// 0 and the empty description. It still writes endConditionMarker, because reading fills an absent
// one with "#TAXI", not "#TD-3000ms".
TEST(RequirementTest, DefaultIsAWarningFromCheckHeightToThreeSecondsBeforeTouchdown) {
    Requirement r;
    EXPECT_EQ(r.getName(), "Untitled requirement");
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.tolerance, 0);
    EXPECT_EQ(r.primaryCondition.getCondition(), "");
    EXPECT_EQ(r.secondaryCondition.getCondition(), "1");
    EXPECT_EQ(r.beginConditionMarker.getCondition(), "#CH");
    EXPECT_EQ(r.endConditionMarker.getCondition(), "#TD-3000ms");
    EXPECT_EQ(r.secondaryConditionMarker.getCondition(), "#TD-3000ms");

    const ordered_json j = r.to_json();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"name", "type", "primaryCondition",
                                                   "beginConditionMarker", "endConditionMarker"}));
    EXPECT_EQ(j["endConditionMarker"], "#TD-3000ms");
}

// All nine keys come out in this fixed order. The copy compares equal and writes exactly the same
// JSON.
TEST(RequirementTest, EveryFieldSurvivesARoundTrip) {
    const Requirement original = fullRequirement();
    const ordered_json j = original.to_json();
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"name", "type", "primaryCondition", "beginConditionMarker",
                                        "endConditionMarker", "secondaryCondition",
                                        "secondaryConditionMarker", "tolerance", "description"}));
    Requirement copy(j, false);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.secondaryConditionMarker.getCondition(), "#TD_FIRST");
    EXPECT_EQ(copy.to_json(), j);
}

// An empty name reads as "Untitled requirement". The other absent keys take the file defaults
// shown, endConditionMarker being the one whose default differs from the constructor's. Nothing is
// logged.
TEST(RequirementTest, ReadingFillsAbsentKeysWithTheFileDefaults) {
    ProfileLog log;
    Requirement r(ordered_json::parse(R"({"name": "", "primaryCondition": "1"})"), false);
    EXPECT_EQ(r.getName(), "Untitled requirement");
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.secondaryCondition.getCondition(), "1");
    EXPECT_EQ(r.beginConditionMarker.getCondition(), "#CH");
    EXPECT_EQ(r.endConditionMarker.getCondition(), "#TAXI");  // not the constructor's default
    EXPECT_EQ(r.secondaryConditionMarker.getCondition(), "#TD-3000ms");
    EXPECT_EQ(r.tolerance, 0);
    EXPECT_EQ(r.description, "");
    EXPECT_EQ(r.templateTitle, "");
    EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
}

// With secondary condition "1", neither the condition nor its marker is written, so the marker
// "#TD_LAST" reads back as the default "#TD-3000ms".
TEST(RequirementTest, AMarkerOfARuleThatAlwaysAppliesIsNotWritten) {
    Requirement r;
    r.secondaryConditionMarker.setCondition("#TD_LAST");
    const ordered_json j = r.to_json();
    EXPECT_FALSE(j.contains("secondaryCondition"));
    EXPECT_FALSE(j.contains("secondaryConditionMarker"));
    Requirement back;
    back.from_json(j, false);
    EXPECT_EQ(back.secondaryConditionMarker.getCondition(), "#TD-3000ms");
}

// templateTitle is taken from a file but never written back.
TEST(RequirementTest, TemplateTitleIsReadButNeverWritten) {
    ordered_json j = fullRequirement().to_json();
    j["templateTitle"] = "Airline SOP";
    Requirement r(j, false);
    EXPECT_EQ(r.templateTitle, "Airline SOP");
    EXPECT_FALSE(r.to_json().contains("templateTitle"));
}

// from_json reads name, type and primaryCondition in that order. The first key that fails throws
// one logged error, and fields read before it keep their new values. For example, type 1e12 fails
// after name: the name becomes New while type stays 1 and the primary stays old.
TEST(RequirementTest, AReadingErrorStopsAtTheKeyAndKeepsWhatCameBefore) {
    struct Case {
        const char* json;
        const char* name;     // expected afterwards
        int type;             // expected afterwards
        const char* primary;  // expected afterwards
    };
    const Case cases[] = {
        // No name: nothing changes.
        {R"({"type": 0, "primaryCondition": "1"})", "Kept", 1, "old"},
        // A string type: the name is already read.
        {R"({"name": "New", "type": "Info", "primaryCondition": "1"})", "New", 1, "old"},
        // No primary condition: name and type are read.
        {R"({"name": "New", "type": 0})", "New", 0, "old"},
        // Not an object at all.
        {R"(["name", "New"])", "Kept", 1, "old"},
        // A type beyond int is refused, not wrapped.
        {R"({"name": "New", "type": 1e12, "primaryCondition": "1"})", "New", 1, "old"},
    };
    for (const Case& c : cases) {
        Requirement r;
        r.setName("Kept");
        r.type = 1;
        r.primaryCondition.setCondition("old");
        ProfileLog log;
        r.from_json(ordered_json::parse(c.json), false);
        EXPECT_EQ(r.getName(), c.name) << c.json;
        EXPECT_EQ(r.type, c.type) << c.json;
        EXPECT_EQ(r.primaryCondition.getCondition(), c.primary) << c.json;
        EXPECT_EQ(log.count("[ERROR]"), 1) << c.json << "\n" << log.dump();
        EXPECT_EQ(log.count("xception in (void Requirement::from_json("), 1) << log.dump();
    }
}

// Floating values are cut toward zero: type 1.9 becomes 1 and tolerance 2500.7 becomes 2500.
TEST(RequirementTest, AFloatingTypeOrToleranceIsCut) {
    Requirement r(
        ordered_json::parse(
            R"({"name": "a", "type": 1.9, "primaryCondition": "1", "tolerance": 2500.7})"),
        false);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.tolerance, 2500);
}

// With true as the second argument, condition keys are not read. No primary is needed, and
// endConditionMarker "x" is ignored, leaving the default.
TEST(RequirementTest, SkippedConditionsNeedNoPrimaryAndKeepTheirTexts) {
    Requirement r;
    ProfileLog log;
    r.from_json(ordered_json::parse(R"({"name": "Only the header", "endConditionMarker": "x"})"),
                true);
    EXPECT_EQ(r.getName(), "Only the header");
    EXPECT_EQ(r.endConditionMarker.getCondition(), "#TD-3000ms");
    EXPECT_FALSE(log.has("[ERROR]")) << log.dump();
}

// Types 0 to 2 have names and colours, each with alpha 1. Any other type, such as 3 or -1, gives
// "TYPE ERROR" in red and logs one line for the name lookup and one for the colour.
TEST(RequirementTest, TypeNamesAndColours) {
    struct Case {
        int type;
        const char* name;
        float r, g, b;
        bool error;
    };
    const Case cases[] = {
        {0, "Info", 1, 1, 1, false},
        {1, "Caution", 1, 1, 0, false},
        {2, "Warning", 0.89f, 0.32f, 0.03f, false},
        {3, "TYPE ERROR", 1, 0, 0, true},
        {-1, "TYPE ERROR", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        Requirement req;
        req.type = c.type;
        ProfileLog log;
        EXPECT_EQ(req.getCurrentTypeName(), c.name);
        const ImVec4 colour = req.getCurrentTypeColor();
        EXPECT_FLOAT_EQ(colour.x, c.r);
        EXPECT_FLOAT_EQ(colour.y, c.g);
        EXPECT_FLOAT_EQ(colour.z, c.b);
        EXPECT_FLOAT_EQ(colour.w, 1.0f);
        const std::string type = std::to_string(c.type);
        EXPECT_EQ(log.count("Requirement type " + type + " does not exist. (names)"),
                  c.error ? 1 : 0);
        EXPECT_EQ(log.count("Requirement type " + type + " does not exist. (color)"),
                  c.error ? 1 : 0);
    }
}

// Equality ignores templateTitle only. Each change here moves one field away from
// fullRequirement's value; for example, the begin marker goes from "#TD-3000ms" to "#CH".
TEST(RequirementTest, EqualityIgnoresTheTemplateTitleButNotTheRules) {
    const Requirement a = fullRequirement();
    Requirement b = a;
    b.templateTitle = "From a template";
    EXPECT_EQ(a, b);

    const auto differs = [&](auto change) {
        Requirement c = a;
        change(c);
        return a != c;
    };
    EXPECT_TRUE(differs([](Requirement& r) { r.setName("Other"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.primaryCondition.setCondition("0"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.secondaryCondition.setCondition("0"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.beginConditionMarker.setCondition("#CH"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.endConditionMarker.setCondition("#TAXI"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.secondaryConditionMarker.setCondition("#CH"); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.tolerance = 0; }));
    EXPECT_TRUE(differs([](Requirement& r) { r.description.clear(); }));
    EXPECT_TRUE(differs([](Requirement& r) { r.type = 2; }));
}

// setAnalysisTree reaches all five conditions, and copies keep the tree. A later call replaces it:
// a rate of -50 makes "< -100" false. Reading an analysis value makes the requirement not live
// capable.
TEST(RequirementTest, TheAnalysisTreeReachesAllFiveConditionsAndTravelsWithCopies) {
    Requirement r;
    r.primaryCondition.setCondition("$analysis.touchdown.rate < -100");
    r.setAnalysisTree(ordered_json::parse(R"({"touchdown": {"rate": -150}})"));
    const Requirement copy = r;
    for (const ConditionCheck* c :
         {&copy.primaryCondition, &copy.secondaryCondition, &copy.beginConditionMarker,
          &copy.endConditionMarker, &copy.secondaryConditionMarker})
        EXPECT_TRUE(c->hasAnalysisTree());
    Requirement judged = copy;
    EXPECT_TRUE(judged.primaryCondition.isMet().met);

    r.setAnalysisTree(ordered_json::parse(R"({"touchdown": {"rate": -50}})"));  // replaces
    EXPECT_FALSE(r.primaryCondition.isMet().met);
    EXPECT_FALSE(r.isLiveCapable());  // it reads an analysis value
}
