// The report's value records and their JSON forms, without any simulator: the
// touchdown summary, timestamps, touchdowns, rollouts, group results and the
// report servers' source names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "Signature.h"
#include "analysis/RequirementGroupResult.h"
#include "analysis/Rollout.h"
#include "analysis/Timestamp.h"
#include "analysis/Touchdown.h"
#include "online/ReportServer.h"

using nlohmann::ordered_json;
namespace pt = boost::posix_time;

namespace {

// Dumps without indentation, so comparing two texts checks values, key order and number formatting
// all at once.
std::string text(const ordered_json& j) { return j.dump(); }

// Only the six figures that the tests vary are parameters. The threshold distance of 300, the 140
// kn and the 1.2 g stay fixed unless a test overrides them to check a min or max.
Touchdown contact(float centerline, float bank, float crab, float fpm, float pitch, float elevation) {
    Touchdown t;
    t.centerline_dist = centerline;
    t.bank = bank;
    t.crab = crab;
    t.fpm_agl = fpm;
    t.pitch_gnd = pitch;
    t.elevation = elevation;
    t.threshold_dist = 300;
    t.kias = 140;
    t.g_vertical = 1.2f;
    return t;
}

// ---- Touchdown_combined::from_vector ----

TEST(TouchdownCombinedTest, OneTouchdownGivesItsOwnFigures) {
    Touchdown_combined c;
    // The inputs -3.5, -2 and -1 come out as maxima of 3.5, 2 and 1, so centerline, bank and crab
    // are summarised by magnitude. fpm_agl keeps its sign.
    c.from_vector({contact(-3.5f, -2, -1, -180, 3.25f, 80)});
    EXPECT_EQ(c.touchdown_count, 1);
    EXPECT_EQ(c.centerline_dist.max, 3.5f);
    EXPECT_EQ(c.bank.max, 2.0f);
    EXPECT_EQ(c.crab.max, 1.0f);
    EXPECT_EQ(c.fpm_agl.max, -180.0f);
    EXPECT_EQ(c.pitch.min, 3.25f);
    EXPECT_EQ(c.pitch.max, 3.25f);
    // With one touchdown, each min and max pair collapses to that touchdown's value.
    EXPECT_EQ(c.elevation, 80.0f);
    EXPECT_EQ(c.threshold_dist.min, 300.0f);
    EXPECT_EQ(c.threshold_dist.max, 300.0f);
    EXPECT_EQ(c.kias.min, 140.0f);
    EXPECT_EQ(c.kias.max, 140.0f);
    EXPECT_EQ(c.g_vertical.max, 1.2f);
}

TEST(TouchdownCombinedTest, SeveralTouchdownsTakeTheExtremesAndTheFirstElevation) {
    Touchdown_combined c;
    // Centerline magnitudes 1, 4 and 2 give 4. Banks 1, 3 and 0 give 3. Crabs 0.5, 2 and 0.5 give
    // 2. Pitches 2, 5 and 1 give 1 to 5.
    std::vector<Touchdown> contacts = {contact(1, 1, 0.5f, -120, 2, 80), contact(-4, -3, 2, -250, 5, 70),
                                       contact(2, 0, -0.5f, -90, 1, 60)};
    // Only one touchdown gets a different threshold distance and only another a different speed.
    // The spans are therefore 300 to 650 and 128.5 to 140.
    contacts[1].threshold_dist = 650;
    contacts[2].kias = 128.5f;
    c.from_vector(contacts);
    EXPECT_EQ(c.touchdown_count, 3);
    // The result is the lowest of -120, -250 and -90, not the numerically greatest. fpm_agl.max
    // tracks the hardest sink, not the largest number.
    EXPECT_EQ(c.fpm_agl.max, -250.0f);
    EXPECT_EQ(c.elevation, 80.0f);  // the first, though a later one is lower
    EXPECT_EQ(c.centerline_dist.max, 4.0f);
    EXPECT_EQ(c.bank.max, 3.0f);
    EXPECT_EQ(c.crab.max, 2.0f);
    EXPECT_EQ(c.pitch.min, 1.0f);
    EXPECT_EQ(c.pitch.max, 5.0f);
    EXPECT_EQ(c.threshold_dist.min, 300.0f);
    EXPECT_EQ(c.threshold_dist.max, 650.0f);
    EXPECT_EQ(c.kias.min, 128.5f);
    EXPECT_EQ(c.kias.max, 140.0f);
}

TEST(TouchdownCombinedTest, EmptyListChangesNothingAndASecondPassAddsTheCount) {
    const Touchdown_combined initial;
    Touchdown_combined c;
    c.from_vector({});
    // The whole JSON is compared, so an empty list must leave every figure at its default, not
    // only the count.
    EXPECT_EQ(text(c.to_json()), text(initial.to_json()));
    EXPECT_EQ(c.touchdown_count, 0);

    const std::vector<Touchdown> contacts = {contact(1, 1, 1, -100, 2, 80), contact(1, 1, 1, -100, 2, 80)};
    c.from_vector(contacts);
    // The count adds up across calls: two calls with two touchdowns each give 4. A summary must be
    // fresh to count a single landing.
    c.from_vector(contacts);
    EXPECT_EQ(c.touchdown_count, 4);
}

TEST(TouchdownCombinedTest, ValuesThatAreNotNumbersNeverReplaceAFigure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Touchdown_combined c;
    // The first touchdown is NaN in every compared figure. Comparisons with NaN are false, so the
    // extremes below come only from the second touchdown.
    c.from_vector({contact(nan, nan, nan, nan, nan, 75), contact(-2, 1, 1, -150, 3, 60)});
    EXPECT_EQ(c.touchdown_count, 2);
    EXPECT_EQ(c.centerline_dist.max, 2.0f);
    EXPECT_EQ(c.fpm_agl.max, -150.0f);
    EXPECT_EQ(c.pitch.min, 3.0f);
    EXPECT_EQ(c.pitch.max, 3.0f);
    // Elevation still comes from the first touchdown (75, not 60), even though its other figures
    // are NaN.
    EXPECT_EQ(c.elevation, 75.0f);
}

TEST(TouchdownCombinedTest, SummaryIsWrittenInItsKeyOrder) {
    // Maxima start at -9999 and minima at 9999, so any real value replaces them. fpm_agl.max
    // starts at 9999 because it keeps the lowest value. ordered_json keeps insertion order, so
    // this string pins the key order.
    EXPECT_EQ(text(Touchdown_combined().to_json()),
              R"({"centerline_dist":{"max":-9999.0},"kias":{"min":9999.0,"max":-9999.0},)"
              R"("threshold_dist":{"min":9999.0,"max":-9999.0},"fpm_agl":{"max":9999.0},)"
              R"("g_vertical":{"max":-9999.0},"pitch":{"min":9999.0,"max":-9999.0},)"
              R"("bank":{"max":-9999.0},"crab":{"max":-9999.0},"touchdown_count":0,"elevation":-9999.0})");
}

// ---- Timestamp ----

pt::ptime at(int h, int m, int s, int micro) {
    // Every time falls on the same day, so only the time of day and the microseconds vary between
    // cases.
    return pt::ptime(boost::gregorian::date(2024, 5, 1), pt::hours(h) + pt::minutes(m) + pt::seconds(s) +
                                                              pt::microseconds(micro));
}

TEST(TimestampTest, WritesIsoTextWithMicrosecondsOnlyWhenNotZero) {
    struct Case {
        pt::ptime time;
        const char* iso;
    };
    // A fraction is written as six digits with leading zeros (7 µs becomes .000007). It is left
    // out when zero. A default ptime is written as not-a-date-time.
    const Case cases[] = {
        {at(14, 6, 41, 500000), "2024-05-01T14:06:41.500000"},
        {at(14, 6, 41, 7), "2024-05-01T14:06:41.000007"},
        {at(0, 0, 0, 0), "2024-05-01T00:00:00"},
        {pt::ptime(), "not-a-date-time"},
    };
    for (const Case& c : cases) {
        Timestamp t;
        t.time = c.time;
        t.index = 42;
        EXPECT_EQ(text(t.to_json()), std::string(R"({"index":42,"iso":")") + c.iso + "\"}");
    }
    // A default Timestamp writes index 0 and the not-a-date-time text.
    EXPECT_EQ(text(Timestamp().to_json()), R"({"index":0,"iso":"not-a-date-time"})");
}

TEST(TimestampTest, ReadsDateAndTimeOfDay) {
    struct Case {
        const char* json;
        pt::ptime time;
    };
    // A fraction of any length is read as a decimal fraction: ".5" gives 500000 µs. A missing
    // fraction gives zero.
    const Case cases[] = {
        {R"({"index":7,"iso":"2024-05-01T14:06:41.500000"})", at(14, 6, 41, 500000)},
        {R"({"index":7,"iso":"2024-05-01T14:06:41"})", at(14, 6, 41, 0)},
        {R"({"index":7,"iso":"2024-05-01T14:06:41.5"})", at(14, 6, 41, 500000)},
        {R"({"index":7,"iso":"2024-05-01T00:00:00.000001"})", at(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        Timestamp t;
        EXPECT_TRUE(t.from_json(ordered_json::parse(c.json))) << c.json;
        EXPECT_EQ(t.index, 7u);
        EXPECT_EQ(t.time, c.time) << c.json;
    }
}

TEST(TimestampTest, TextThatIsNoTimeFailsAfterTheIndexKeepingTheTime) {
    // Each text is malformed or out of range: a special value, empty, date only, month 13, a year
    // below Boost's 1400 limit, hour 24, a negative or overflowing hour, words, or no date.
    const char* const isoTexts[] = {"not-a-date-time", "", "2024-05-01", "2024-13-01T10:00:00",
                                    "1399-01-01T10:00:00", "2024-05-01T24:00:00", "2024-05-01T-01:00:00",
                                    "2024-05-01T2000000000:00:00", "2024-05-01Tnoon", "T10:00:00"};
    for (const char* iso : isoTexts) {
        LogWatch log;
        Timestamp t;
        t.time = at(1, 2, 3, 0);
        ordered_json j = {{"index", 99}, {"iso", iso}};
        // The failure is caught and logged, not thrown.
        EXPECT_FALSE(t.from_json(j)) << iso;
        // The index is read before the time, so it already holds 99 after the failure, while the
        // earlier time remains.
        EXPECT_EQ(t.index, 99u) << iso;
        EXPECT_EQ(t.time, at(1, 2, 3, 0)) << iso;
        EXPECT_TRUE(log.contains(gwtest::signatures("Exception in (bool Timestamp::from_json(const ordered_json&))")))
            << log.dump();
    }
}

TEST(TimestampTest, IndexMustBeAnUnsignedInteger) {
    // The cases are a missing, negative, string or far too large index, a missing or null iso, and
    // documents that are not objects.
    for (const char* json : {R"({"iso":"2024-05-01T10:00:00"})", R"({"index":-1,"iso":"2024-05-01T10:00:00"})",
                             R"({"index":"7","iso":"2024-05-01T10:00:00"})", R"({"index":1e300,"iso":"x"})",
                             R"({"index":7})", R"({"index":7,"iso":null})", "null", "[]"}) {
        Timestamp t;
        EXPECT_FALSE(t.from_json(ordered_json::parse(json))) << json;
        // A failed read leaves the timestamp reported as not set.
        EXPECT_FALSE(t.isSet()) << json;
    }
}

// ---- Touchdown ----

TEST(TouchdownTest, WritesKeysInOrderWithFloatsAsTheirDoubles) {
    Touchdown t;
    t.timestamp.index = 3;
    t.kias = 142.7f;
    t.g_vertical = 0.1f;
    // Floats are widened to double before writing, so 0.1f prints as 0.10000000149011612 and
    // 142.7f as 142.6999969482422. pitch_gnd and crab default to 0; the others use sentinels.
    EXPECT_EQ(text(t.to_json()),
              R"({"timestamp":{"index":3,"iso":"not-a-date-time"},"centerline_dist":-9999.0,)"
              R"("threshold_dist":-9999.0,"fpm_agl":9999.0,"g_vertical":0.10000000149011612,)"
              R"("pitch_gnd":0.0,"bank":-9999.0,"crab":0.0,"kias":142.6999969482422,)"
              R"("wind_dir":-9999.0,"wind_kn":-9999.0,"elevation":-9999.0})");
}

TEST(TouchdownTest, AirspeedKeepsItsFractionAndDefaultsToZero) {
    Touchdown t;
    t.kias = 142.7f;
    t.timestamp.time = at(10, 0, 0, 0);
    Touchdown read;
    // Round trip through text: the printed double converts back to exactly 142.7f, and the time
    // survives.
    ASSERT_TRUE(read.from_json(ordered_json::parse(t.to_json().dump())));
    EXPECT_EQ(read.kias, 142.7f);
    EXPECT_EQ(read.timestamp.time, t.timestamp.time);

    ordered_json withoutSpeed = t.to_json();
    withoutSpeed.erase("kias");
    Touchdown defaulted;
    ASSERT_TRUE(defaulted.from_json(withoutSpeed));
    // A missing kias is accepted and reads as 0. wind_dir still holds its -9999 from the document,
    // so the rest was read normally.
    EXPECT_EQ(defaulted.kias, 0.0f);
    EXPECT_EQ(defaulted.wind_dir, -9999.0f);
}

TEST(TouchdownTest, UnreadableTimestampIsIgnoredButAMissingFigureFailsTheTouchdown) {
    // The unset timestamp is written as not-a-date-time, which Timestamp::from_json cannot parse.
    ordered_json j = Touchdown().to_json();  // unset timestamp: not a date
    j["fpm_agl"] = -210.0;
    {
        LogWatch log;
        Touchdown t;
        // The unreadable timestamp is only logged and does not fail the touchdown.
        EXPECT_TRUE(t.from_json(j));
        EXPECT_EQ(t.fpm_agl, -210.0f);
        EXPECT_TRUE(log.contains("Timestamp::from_json")) << log.dump();
    }
    struct Case {
        const char* key;
        std::optional<ordered_json> value;  // none: the key is removed
    };
    // Each case fails the read: a removed figure, a string or null in place of a number, 1e300,
    // which does not fit a float, a non-numeric kias, or a removed timestamp key. A present but
    // unreadable timestamp is tolerated.
    const Case damaged[] = {{"bank", std::nullopt},          {"elevation", ordered_json("80")},
                            {"crab", ordered_json(nullptr)}, {"wind_kn", ordered_json(1e300)},
                            {"kias", ordered_json("fast")},  {"timestamp", std::nullopt}};
    for (const Case& c : damaged) {
        ordered_json changed = j;
        if (c.value)
            changed[c.key] = *c.value;
        else
            changed.erase(c.key);
        LogWatch log;
        Touchdown t;
        EXPECT_FALSE(t.from_json(changed)) << changed.dump();
        EXPECT_TRUE(log.contains(gwtest::signatures("Touchdown::from_json(const ordered_json&)"))) << log.dump();
    }
}

TEST(TouchdownTest, FigureThatIsNotFiniteIsWrittenAsNull) {
    Touchdown t;
    t.fpm_agl = std::numeric_limits<float>::infinity();
    t.bank = std::numeric_limits<float>::quiet_NaN();
    // nlohmann writes non-finite numbers as null.
    const ordered_json parsed = ordered_json::parse(t.to_json().dump());
    EXPECT_TRUE(parsed["fpm_agl"].is_null());
    EXPECT_TRUE(parsed["bank"].is_null());
    Touchdown read;
    // A null figure fails the read, so a touchdown holding infinity or NaN cannot round-trip.
    EXPECT_FALSE(read.from_json(parsed));
}

// ---- Rollout ----

TEST(RolloutTest, CenterlineMaximumIsOneKeyWithADot) {
    Rollout r;
    r.go_around = true;
    r.centerline_dist.max = 4.25f;
    r.pitch.max = 9;
    // centerline_dist.max is written as one flat key containing a dot, while pitch stays a nested
    // object.
    EXPECT_EQ(text(r.to_json()),
              R"({"go_around":true,"end":{"index":0,"iso":"not-a-date-time"},"centerline_dist.max":4.25,)"
              R"("roll_dist":-9999.0,"landing_dist50":-9999.0,"rwy_remaining":-9999.0,"pitch":{"max":9.0}})");

    Rollout read;
    EXPECT_TRUE(read.from_json(ordered_json::parse(r.to_json().dump())));  // the end is logged, ignored
    EXPECT_TRUE(read.go_around);
    EXPECT_EQ(read.centerline_dist.max, 4.25f);
    EXPECT_EQ(read.pitch.max, 9.0f);

    // Removing any one of these keys fails the read.
    for (const char* key : {"centerline_dist.max", "go_around", "end", "pitch", "rwy_remaining"}) {
        ordered_json damaged = r.to_json();
        damaged.erase(key);
        EXPECT_FALSE(Rollout().from_json(damaged)) << key;
    }
    ordered_json nested = r.to_json();
    nested.erase("centerline_dist.max");
    nested["centerline_dist"] = {{"max", 4.25}};
    // The nested form {"centerline_dist":{"max":...}} is not accepted in place of the dotted key.
    EXPECT_FALSE(Rollout().from_json(nested));
}

// ---- RequirementGroupResult ----

TEST(RequirementGroupResultTest, DefaultCountsAsFailed) {
    const RequirementGroupResult r;
    ASSERT_TRUE(r.primary.has_value());
    EXPECT_FALSE(*r.primary);
    EXPECT_EQ(r.name, "Untitled Requirement");
    EXPECT_EQ(r.type, 0);
    // error and description are absent from the JSON while unset. primary defaults to a present
    // false.
    EXPECT_EQ(text(r.to_json()), R"({"name":"Untitled Requirement","type":0,"primary":false})");
}

TEST(RequirementGroupResultTest, WritesOptionalTextsOnlyWhenSet) {
    RequirementGroupResult r;
    r.name = "Sink rate";
    r.type = 2;
    // An empty primary is still written, as null, while error and description appear only once
    // set.
    r.primary.reset();
    r.error = "Dataref not found";
    r.description = "Below 1000 ft/min";
    EXPECT_EQ(text(r.to_json()), R"({"name":"Sink rate","type":2,"primary":null,)"
                                 R"("error":"Dataref not found","description":"Below 1000 ft/min"})");
}

TEST(RequirementGroupResultTest, PrimaryIsPresentOnlyAsABoolean) {
    struct Case {
        const char* json;
        std::optional<bool> primary;
    };
    // Only a JSON boolean sets primary. null, the string "true", the number 1 or a missing key
    // leave it empty without failing the read.
    const Case cases[] = {
        {R"({"name":"n","type":1,"primary":true})", true},
        {R"({"name":"n","type":1,"primary":false})", false},
        {R"({"name":"n","type":1,"primary":null})", std::nullopt},
        {R"({"name":"n","type":1,"primary":"true"})", std::nullopt},
        {R"({"name":"n","type":1,"primary":1})", std::nullopt},
        {R"({"name":"n","type":1})", std::nullopt},
    };
    for (const Case& c : cases) {
        RequirementGroupResult r;
        EXPECT_TRUE(r.from_json(ordered_json::parse(c.json))) << c.json;
        EXPECT_EQ(r.primary, c.primary) << c.json;
        EXPECT_EQ(r.type, 1);
    }
}

TEST(RequirementGroupResultTest, NameAndTypeAreRequired) {
    // The cases are a missing name or type, a type given as a string or as 1e12, an error key
    // present as null, and a numeric name. Each fails and is logged.
    for (const char* json : {R"({"type":1})", R"({"name":"n"})", R"({"name":"n","type":"2"})",
                             R"({"name":"n","type":1e12})", R"({"name":"n","type":1,"error":null})",
                             R"({"name":7,"type":1})"}) {
        LogWatch log;
        EXPECT_FALSE(RequirementGroupResult().from_json(ordered_json::parse(json))) << json;
        EXPECT_TRUE(log.contains("RequirementGroupResult::from_json")) << log.dump();
    }
}

// ---- Report_server ----

TEST(ReportServerTest, SourceNames) {
    struct Case {
        int source;
        const char* text;
    };
    // Only 1 and 2 have names of their own. 0, 3 and the out-of-range -1 all map to OTHER.
    for (const Case& c : {Case{0, "OTHER"}, Case{1, "OFFICIAL"}, Case{2, "VA"}, Case{3, "OTHER"}, Case{-1, "OTHER"}}) {
        Report_server server;
        server.source = static_cast<OnlineSource>(c.source);
        EXPECT_EQ(server.OnlineSource_string(), c.text) << c.source;
    }
    const Report_server server;
    EXPECT_FALSE(server.enabled);
    // A default server is disabled and has the same min and max version.
    EXPECT_EQ(server.min, semver::version(1, 2, 0));
    EXPECT_EQ(server.max, semver::version(1, 2, 0));
}

}  // namespace
