// Check heights: the clamp of the editor's setter, and a JSON form that keeps
// heights as written and never stores the pilot's manual choice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ProfileTestSupport.h"
#include "rules/CheckHeight.h"

using nlohmann::ordered_json;

// setHeight keeps the height within 250 to 2000. A value outside that range is clamped to the
// nearer bound, so -5 becomes 250, and exactly one line is logged with both the given and the used
// value.
TEST(CheckHeightTest, SetHeightKeepsTheValidRangeAndSaysSo) {
    struct Case {
        int given, stored;
        bool logged;
    };
    const Case cases[] = {{249, 250, true},    {250, 250, false},  {1200, 1200, false},
                          {2000, 2000, false}, {2001, 2000, true}, {-5, 250, true}};
    for (const Case& c : cases) {
        CheckHeight height;
        ProfileLog log;
        height.setHeight(c.given);
        EXPECT_EQ(height.getHeight(), c.stored) << c.given;
        const std::string line = "Could not set a checkheight of " + std::to_string(c.given) +
                                 " ft! Valid range: 250-2000. Using: " + std::to_string(c.stored);
        EXPECT_EQ(log.count(line), c.logged ? 1 : 0) << log.dump();
        // That line is the only one logged, and in-range values log nothing.
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    }
}

// An empty name becomes "Untitled check height", both in the constructor and when read from JSON.
TEST(CheckHeightTest, EmptyNamesBecomeUntitled) {
    EXPECT_EQ(CheckHeight("", 1000, "1", "").getName(), "Untitled check height");
    CheckHeight read;
    read.from_json(ordered_json::parse(R"({"name": ""})"));
    EXPECT_EQ(read.getName(), "Untitled check height");
}

// A default check height is at 1000 ft with an empty condition, and its four keys are written in
// this fixed order.
TEST(CheckHeightTest, DefaultWritesItsFourKeysInOrder) {
    EXPECT_EQ(
        CheckHeight().to_json().dump(),
        R"({"name":"Untitled check height","height":1000,"primaryCondition":"","description":""})");
}

// The manual choice is never written. The copy therefore reads it as false, and both objects still
// produce the same JSON.
TEST(CheckHeightTest, RoundTripKeepsEverythingButTheManualChoice) {
    CheckHeight original("ILS", 500, "$sim/cockpit2/radios/indicators/nav1_display_vertical > 0",
                         "Precision approach");
    original.manualPreselect = true;
    CheckHeight copy;
    copy.from_json(original.to_json());
    EXPECT_EQ(copy.getName(), "ILS");
    EXPECT_EQ(copy.getHeight(), 500);
    EXPECT_EQ(copy.primaryCondition.getCondition(), original.primaryCondition.getCondition());
    EXPECT_EQ(copy.description, "Precision approach");
    EXPECT_FALSE(copy.manualPreselect);
    EXPECT_EQ(copy.to_json(), original.to_json());
}

// Reading does not clamp, so 3000 is kept. A missing condition becomes "1" and a missing
// description becomes "".
TEST(CheckHeightTest, ReadingKeepsAHeightOutsideTheEditorsRange) {
    CheckHeight height;
    height.from_json(ordered_json::parse(R"({"name": "Approach", "height": 3000})"));
    EXPECT_EQ(height.getHeight(), 3000);
    EXPECT_EQ(height.primaryCondition.getCondition(), "1");  // qualifies always
    EXPECT_EQ(height.description, "");
}

// A JSON error stops the read, and every field read before it is kept. A missing name throws
// before the height is read, so 700 stays. A height given as text, or one beyond int, keeps the
// new name.
TEST(CheckHeightTest, AReadingErrorKeepsTheRest) {
    struct Case {
        const char* json;
        const char* name;
        int height;
    };
    const Case cases[] = {
        {R"({"height": 500})", "Kept", 700},                  // no name
        {R"({"name": "New", "height": "500"})", "New", 700},  // height as text
        {R"({"name": "New", "height": 5e10})", "New", 700},   // beyond int
        {R"("New")", "Kept", 700},                            // not an object
    };
    for (const Case& c : cases) {
        CheckHeight height("Kept", 700, "1", "");
        ProfileLog log;
        height.from_json(ordered_json::parse(c.json));
        EXPECT_EQ(height.getName(), c.name) << c.json;
        EXPECT_EQ(height.getHeight(), c.height) << c.json;
        // The search text leaves out the first letter of "Exception", so it matches only the part
        // of the line from "xception" onwards.
        EXPECT_EQ(log.count("xception in (void CheckHeight::from_json("), 1) << log.dump();
    }
}
