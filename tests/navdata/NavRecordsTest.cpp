// JSON forms of airports, runways and runway ends as reports store them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LogLines.h"
#include "navdata/NavRecords.h"

namespace {

// Matches the row kRunway09L27R except width 30.48 and smoothness 0.1, values a float cannot hold
// exactly, so the JSON test shows how they widen to double.
Rwy_struct sampleRunway() {
    Rwy_struct r;
    r.type = 100;
    r.width = 30.48f;
    r.surface = 1;
    r.shoulder = 0;
    r.smooth = 0.1f;
    r.centerLights = 1;
    r.edgeLights = 2;
    r.distSigns = 1;
    r.rwyHDG_t = 92.0f;
    r.total = 3200.0f;
    r.useable = 2900.0f;
    r.tdz = 900.0f;
    // Runway ends are set in the order name, lat, lon, disp, overrun, markings, appLights,
    // tdzLights, reil, the order their JSON form lists them.
    r.begin = {"09L", 45.5, 9.98, 300.0f, 0.0f, 3, 0, 0, 1};
    r.end = {"27R", 45.49898831, 10.02103276, 0.0f, 120.0f, 3, 2, 1, 0};
    return r;
}

Apt_struct sampleAirport() {
    Apt_struct a;
    a.type = 1;
    a.icao = "XGAA";
    a.name = "Glideward Alpha Intl";
    a.elevation = 320;
    // Two copies of the runway, the second renamed at its begin end so a round trip shows runway
    // order is kept.
    a.runways = {sampleRunway(), sampleRunway()};
    a.runways[1].begin.name = "27R";
    return a;
}

}  // namespace

TEST(NavRecordsJson, RunwayIsWrittenWithExactKeysOrderAndFloatWidening) {
    const std::string expected =
        R"({"type":100,"width":30.479999542236328,"surface":1,"shoulder":0,"smooth":0.10000000149011612,)"
        R"("centerLights":1,"edgeLights":2,"distSigns":1,"rwyHDG_t":92.0,)"
        R"("length":{"total":3200.0,"useable":2900.0,"tdz":900.0},)"
        R"("begin":{"name":"09L","lat":45.5,"lon":9.98,"disp":300.0,"overrun":0.0,"markings":3,"appLights":0,"tdzLights":0,"reil":1},)"
        R"("end":{"name":"27R","lat":45.49898831,"lon":10.02103276,"disp":0.0,"overrun":120.0,"markings":3,"appLights":2,"tdzLights":1,"reil":0}})";
    // Keys come out in a fixed order with the three lengths grouped under length; float fields are
    // widened to double when written, so 30.48f prints as 30.479999542236328, while the ends'
    // double positions print as set.
    EXPECT_EQ(sampleRunway().to_json().dump(), expected);
}

TEST(NavRecordsJson, AirportRoundTripKeepsEveryFieldButElevation) {
    const Apt_struct original = sampleAirport();
    const ordered_json written = original.to_json(true);
    Apt_struct read;
    ASSERT_TRUE(read.from_json(written));
    // Writing what was read gives the same text, so every written field survives; elevation is
    // outside the form and comes back as the fresh object's 0.
    EXPECT_EQ(read.to_json(true).dump(), written.dump());
    EXPECT_EQ(read.icao, "XGAA");
    ASSERT_EQ(read.runways.size(), 2u);
    EXPECT_EQ(read.runways[0].width, 30.48f);  // the same float comes back
    EXPECT_EQ(read.runways[1].begin.name, "27R");
    EXPECT_EQ(read.elevation, 0.0f);  // not part of the form
    EXPECT_EQ(written.dump().find("elevation"), std::string::npos);
}

TEST(NavRecordsJson, RunwayListIsNullWithoutTheFlagOrWithoutRunways) {
    Apt_struct noRunways = sampleAirport();
    noRunways.runways.clear();
    // Without the runway flag, and with an empty runway list, the form carries rwys as null, and
    // reading null gives no runways.
    for (const ordered_json& j : {sampleAirport().to_json(false), noRunways.to_json(true)}) {
        EXPECT_EQ(j.dump(), R"({"type":1,"icao":"XGAA","name":"Glideward Alpha Intl","rwys":null})");
        Apt_struct read;
        EXPECT_TRUE(read.from_json(j));
        EXPECT_TRUE(read.runways.empty());
    }
}

TEST(NavRecordsJson, RunwayListShapes) {
    const ordered_json runway = sampleRunway().to_json();
    ordered_json second = runway;
    second["type"] = 101;
    struct Case {
        const char* what;
        ordered_json rwys;
        std::vector<int> types;  // of the runways read
        int runwayErrors;
    };
    // Members go in as b then a; ordered_json keeps insertion order, so reading yields 101 then
    // 100.
    ordered_json members = ordered_json::object();
    members["b"] = second;
    members["a"] = runway;
    // A bare number under rwys is read as one runway that fails, logging one error and keeping
    // that runway's default type of -1.
    const Case cases[] = {
        {"empty array", ordered_json::array(), {}, 0},
        {"array", ordered_json::array({runway, second}), {100, 101}, 0},
        {"object: member values in member order", members, {101, 100}, 0},
        {"a number counts as one broken runway", 5, {-1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ordered_json airport = sampleAirport().to_json(false);
        airport["rwys"] = c.rwys;
        LogLines log;
        Apt_struct read;
        EXPECT_TRUE(read.from_json(airport));
        std::vector<int> types;
        for (const auto& r : read.runways) types.push_back(r.type);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(log.count("[ERROR] Could not parse json (Rwy_struct): "), c.runwayErrors);
    }
}

TEST(NavRecordsJson, RunwayWithoutLengthKeepsWhatWasReadBeforeIt) {
    ordered_json j = sampleRunway().to_json();
    j.erase("length");
    LogLines log;
    Rwy_struct read;
    // length sits between rwyHDG_t and the ends, so reading stops there: type, width and heading
    // are kept, the lengths and both ends keep their -1 defaults, and the result is false.
    EXPECT_FALSE(read.from_json(j));
    EXPECT_EQ(log.count("[ERROR] Could not parse json (Rwy_struct): "), 1);
    EXPECT_EQ(read.type, 100);
    EXPECT_EQ(read.width, 30.48f);
    EXPECT_EQ(read.rwyHDG_t, 92.0f);
    EXPECT_EQ(read.total, -1.0f);
    EXPECT_EQ(read.useable, -1.0f);
    EXPECT_EQ(read.tdz, -1.0f);
    EXPECT_EQ(read.begin.lat, -1.0);
    EXPECT_EQ(read.end.reil, -1);
}

TEST(NavRecordsJson, BrokenEndIsLoggedAndTheRunwayStillReads) {
    ordered_json j = sampleRunway().to_json();
    j["begin"].erase("reil");
    j["end"]["lat"] = "north";
    LogLines log;
    Rwy_struct read;
    // Missing reil fails begin after its tdzLights was read; a string latitude fails end after its
    // name. Each end logs once, yet the runway reading reports success and its lengths survive.
    EXPECT_TRUE(read.from_json(j));
    EXPECT_EQ(log.count("[ERROR] Could not parse json (Rwy_end_struct): "), 2);
    EXPECT_EQ(read.begin.reil, -1);
    EXPECT_EQ(read.begin.tdzLights, 0);
    EXPECT_EQ(read.end.name, "27R");  // read before the failing key
    EXPECT_EQ(read.end.lat, -1.0);
    EXPECT_EQ(read.tdz, 900.0f);
}

TEST(NavRecordsJson, AirportFailuresAndAppending) {
    ordered_json j = sampleAirport().to_json(true);
    Apt_struct holder = sampleAirport();
    ASSERT_TRUE(holder.from_json(j));
    // from_json appends rather than replaces: 2 held plus 2 read makes 4.
    EXPECT_EQ(holder.runways.size(), 4u);  // appended to the two it held

    j.erase("rwys");
    j["name"] = "Renamed";
    LogLines log;
    // Without rwys the airport reading fails, but fields read before it, such as the new name, are
    // already stored.
    EXPECT_FALSE(holder.from_json(j));
    EXPECT_EQ(log.count("[ERROR] Could not parse json (apt_struct): "), 1);
    EXPECT_EQ(holder.name, "Renamed");

    Apt_struct fresh;
    // An icao that is not a string fails after type was taken, leaving icao empty.
    EXPECT_FALSE(fresh.from_json(ordered_json{{"type", 1}, {"icao", 7}}));
    EXPECT_EQ(fresh.type, 1);
    EXPECT_EQ(fresh.icao, "");
}

// Report files can be edited: a number the field cannot hold fails the
// record's reading instead of converting with undefined behaviour.
TEST(NavRecordsJson, NumbersBeyondTheirFieldFailTheReading) {
    struct Case {
        const char* key;
        double value;
    };
    // Each value lies past its field: 1e300 and -3e9 outside a 32-bit int, 2147483648 one past its
    // largest value, 1e39 beyond the largest float of about 3.4e38, and -1e300 far below it.
    for (const Case& c : {Case{"type", 1e300}, Case{"surface", -3e9}, Case{"distSigns", 2147483648.0},
                          Case{"width", 1e39}, Case{"rwyHDG_t", -1e300}}) {
        ordered_json j = sampleRunway().to_json();
        j[c.key] = c.value;
        LogLines log;
        Rwy_struct read;
        EXPECT_FALSE(read.from_json(j)) << c.key;
        EXPECT_EQ(log.count("[ERROR] Could not parse json (Rwy_struct): "), 1) << c.key;
    }
    ordered_json end = sampleRunway().begin.to_json();
    end["markings"] = 1e300;
    Rwy_end_struct readEnd;
    EXPECT_FALSE(readEnd.from_json(end));
    ordered_json airport = sampleAirport().to_json(false);
    airport["type"] = -1e20;
    Apt_struct readAirport;
    EXPECT_FALSE(readAirport.from_json(airport));
    // Whole numbers written as floats still read, cut toward zero.
    ordered_json runway = sampleRunway().to_json();
    // 100.9 is in range, so it reads and is cut toward zero to 100.
    runway["type"] = 100.9;
    Rwy_struct read;
    EXPECT_TRUE(read.from_json(runway));
    EXPECT_EQ(read.type, 100);
}

TEST(NavRecordsDefaults, EveryRunwayNumberStartsAtMinusOne) {
    const Rwy_struct r;
    const ordered_json j = r.to_json();
    // A default runway has -1 in every numeric field, at top level, in both ends and in length, so
    // -1 marks a value never read.
    for (const auto& [key, value] : j.items()) {
        if (value.is_number()) {
            EXPECT_EQ(value.get<double>(), -1.0) << key;
        }
    }
    for (const char* end : {"begin", "end"})
        for (const auto& [key, value] : j[end].items())
            if (value.is_number()) {
                EXPECT_EQ(value.get<double>(), -1.0) << end << "." << key;
            }
    for (const auto& [key, value] : j["length"].items()) EXPECT_EQ(value.get<double>(), -1.0) << key;
}
