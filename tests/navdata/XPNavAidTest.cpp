// Navaid rows of the simulator's navaid file and their JSON form.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "LogLines.h"
#include "navdata/XPNavAid.h"

namespace {
// The reader puts this signature text in its log lines, so the JSON tests count messages by it.
const char* kSignature = "bool XPNavAid::from_json(const ordered_json&)";
}

TEST(SeperatreBySpace, SplitsLikeStreamExtraction) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // Any whitespace separates words, including tab, carriage return, newline, vertical tab and
    // form feed. Leading and trailing runs give no empty words, and an empty or blank text gives
    // no words.
    const Case cases[] = {
        {"", {}},
        {"   \t  ", {}},
        {"4 45.5 9.9", {"4", "45.5", "9.9"}},
        {"  4\t\t45.5   9.9 \r", {"4", "45.5", "9.9"}},
        {"a\nb\vc\fd", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(seperatreBySpace(c.text), c.words) << c.text;
}

TEST(XPNavAidRow, BearingAndAngleWords) {
    struct Case {
        int type;
        const char* word6;
        float bearingTrue;
        float bearingMag;
        float gsAngle;
    };
    // The file packs two values into word 6: a localizer's magnetic bearing
    // times 360 before its true bearing, a glideslope's angle times 100000
    // before its bearing.
    const Case cases[] = {
        {4, "64260.343", 180.34f, 178.50f, 0},  // 178 * 360 + 180.343
        {5, "97112.029", 272.03f, 269.76f, 0},
        {4, "-10.5", -10.5f, -0.03f, 0},
        {4, "272.029", 272.03f, 0.7556f, 0},  // older files: the true bearing alone
        {6, "300145.7", 145.69f, 0, 3.0f},
        {6, "250180.343", 180.34f, 0, 2.5f},
        {6, "1000", 1000.0f, 0, 0.01f},
        {6, "325.5", 325.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.word6);
        // Only word 6 and the type change between rows; the other words form a valid localizer
        // row.
        const std::string row = std::to_string(c.type) + " 45.50009547 9.97615317 320 11030 18 " + c.word6 +
                                " IGAA XGAA LI 27R ILS-cat-III";
        LogLines log;
        const XPNavAid n(row);
        // None of these rows may log anything while parsing.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_NEAR(n.bearing_true, c.bearingTrue, 0.005);
        EXPECT_NEAR(n.bearing_mag, c.bearingMag, 0.005);
        EXPECT_NEAR(n.gs_angle, c.gsAngle, 1e-6);
    }
}

TEST(XPNavAidRow, FieldsOfALocalizerRow) {
    const std::string row = "4  45.50009547   9.97615317    320 11030  18  97112.029 IGAA XGAA LI 27R ILS-cat-III";
    const XPNavAid n(row);
    EXPECT_EQ(n.raw, row);
    // to_string gives back the row exactly as read, keeping its runs of blanks.
    EXPECT_EQ(n.to_string(), row);
    EXPECT_EQ(n.type, 4);
    EXPECT_FLOAT_EQ(n.lat, 45.50009547f);
    EXPECT_FLOAT_EQ(n.lon, 9.97615317f);
    EXPECT_EQ(n.elev, 320);
    EXPECT_EQ(n.freq, 11030);
    EXPECT_EQ(n.range, 18);
    EXPECT_EQ(n.ident, "IGAA");
    EXPECT_EQ(n.icao, "XGAA");
    EXPECT_EQ(n.region, "LI");
    EXPECT_EQ(n.runway, "27R");
    EXPECT_EQ(n.name, "ILS-cat-III");
    // Tabs and runs of blanks split the same way.
    const XPNavAid tabbed(std::string("4\t45.50009547\t9.97615317 320\t\t11030 18 97112.029 IGAA XGAA LI 27R ILS-cat-III"));
    // The JSON is compared only from the "type" key on, because the "raw" key before it holds the
    // differently spaced row text.
    EXPECT_EQ(tabbed.to_json().dump().substr(tabbed.to_json().dump().find("\"type\"")),
              n.to_json().dump().substr(n.to_json().dump().find("\"type\"")));
}

TEST(XPNavAidRow, ShortAndBrokenRows) {
    {
        LogLines log;
        const XPNavAid n(std::string("4 45.5 9.9 320 11030 18 272.0 IGAA XGAA"));  // 9 words
        // With fewer than ten words only the error is logged: raw is kept and every parsed field
        // stays at its default.
        EXPECT_EQ(log.messages(),
                  std::vector<std::string>{"[ERROR] XPNavAid string too short: 4 45.5 9.9 320 11030 18 272.0 IGAA XGAA"});
        EXPECT_EQ(n.raw, "4 45.5 9.9 320 11030 18 272.0 IGAA XGAA");
        EXPECT_EQ(n.type, 0);
        EXPECT_EQ(n.lat, 0.0f);
        EXPECT_EQ(n.icao, "");
    }
    {
        LogLines log;
        const XPNavAid n(std::string("4 45.5 9.9 320 11030 18 272.0 IGAA XGAA LI"));  // 10 words
        // The message ends with "// Error: " and the text of the exception, so only its start is
        // matched.
        EXPECT_EQ(log.count("[ERROR] Could not parse basic navaid info for navaid: 4 45.5 9.9 320 11030 18 272.0 "
                            "IGAA XGAA LI // Error: "),
                  1);
        // Ten words parse up to the region; the runway and name words are absent and stay empty.
        EXPECT_EQ(n.type, 4);
        EXPECT_EQ(n.region, "LI");
        EXPECT_FLOAT_EQ(n.bearing_true, 272.0f);
        EXPECT_EQ(n.range, 18);
        EXPECT_EQ(n.ident, "IGAA");
        EXPECT_EQ(n.runway, "");
        EXPECT_EQ(n.name, "");
    }
    {
        LogLines log;
        const XPNavAid n(std::string("6 45.5 north 320 11030 10 300272.0 IGAA XGAA LI 27R GS"));
        EXPECT_EQ(log.count("[ERROR] Could not parse basic navaid info for navaid: "), 1);
        EXPECT_FLOAT_EQ(n.lat, 45.5f);
        // Reading stops at the first word that fails. The latitude before "north" is kept, but the
        // elevation and ident after it stay at their defaults.
        EXPECT_EQ(n.elev, 0);  // after the failing word
        EXPECT_EQ(n.ident, "");
    }
    {
        LogLines log;
        const XPNavAid n(std::string("4 45.5 9.9 99999999999 11030 18 272.0 IGAA XGAA LI 27R ILS"));
        // An elevation too large for 32 bits fails its conversion like a non-numeric word.
        EXPECT_EQ(log.count("Could not parse basic navaid info"), 1);  // beyond 32 bits
    }
}

TEST(XPNavAidRow, CorruptGlideslopeWordEndsQuickly) {
    // Subtracting 1000 from 1e20 in single precision changes nothing; the
    // reader must not spin on such a row.
    const XPNavAid n(std::string("6 45.5 9.9 320 11030 10 1e20 IGAA XGAA LI 27R GS"));
    EXPECT_LE(n.bearing_true, 1000.0f);
    EXPECT_GE(n.bearing_true, 0.0f);
}

TEST(XPNavAidJson, KeysByType) {
    const auto keys = [](const ordered_json& j) {
        std::vector<std::string> k;
        for (const auto& item : j.items()) k.push_back(item.key());
        return k;
    };
    // ordered_json keeps keys in insertion order, so these lists check the order of the keys as
    // well as which ones appear.
    const std::vector<std::string> common{"raw", "type", "lat", "lon", "elev", "freq", "ident", "icao", "region"};
    std::vector<std::string> localizer = common;
    localizer.insert(localizer.end(), {"range", "bearing_true", "runway", "name", "bearing_mag"});
    std::vector<std::string> glideslope = common;
    glideslope.insert(glideslope.end(), {"range", "bearing_true", "runway", "name", "gs_angle"});

    // Type 5 is written with the localizer's keys, ending in bearing_mag.
    EXPECT_EQ(keys(XPNavAid(std::string("5 45.57 10.11 410 10810 18 78700.009 IGBB XGBB LI 22 LOC")).to_json()),
              localizer);
    EXPECT_EQ(keys(XPNavAid(std::string("6 45.5 10.0 320 11030 10 300272.029 IGAA XGAA LI 27R GS")).to_json()),
              glideslope);
    // A type 7 marker is written with only the nine common keys, even though its row has a range,
    // a bearing, a runway and a name.
    const XPNavAid outerMarker(std::string("7 45.49 10.11 320 0 0 97112.029 ---- XGAA LI 27R OM"));
    EXPECT_EQ(keys(outerMarker.to_json()), common);

    // A record of another type reads back from the nine common keys alone.
    LogLines log;
    const XPNavAid read(outerMarker.to_json());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read.to_json().dump(), outerMarker.to_json().dump());
}

TEST(XPNavAidJson, RoundTripKeepsTheFloats) {
    const XPNavAid original(std::string("6 45.50016229 10.01724053 320 11030 10 300272.029 IGAA XGAA LI 27R GS"));
    const ordered_json j = original.to_json();
    // The float latitude is written as the double of the same value, so equality is exact and
    // nothing is lost on the way back.
    EXPECT_EQ(j["lat"].get<double>(), static_cast<double>(original.lat));
    XPNavAid read(j);
    EXPECT_EQ(read.to_json().dump(), j.dump());
    EXPECT_EQ(read.gs_angle, original.gs_angle);
    EXPECT_EQ(read.bearing_true, original.bearing_true);
}

TEST(XPNavAidJson, MissingKeyIsLoggedAndEarlierKeysStay) {
    ordered_json j = XPNavAid(std::string("5 45.57 10.11 410 10810 18 78700.009 IGBB XGBB LI 22 LOC")).to_json();
    j.erase("bearing_mag");
    LogLines log;
    XPNavAid read;
    // from_json still returns true when a key is missing. It logs one JSON exception and keeps the
    // keys read before the missing one, while bearing_mag, which comes last, stays 0.
    EXPECT_TRUE(read.from_json(j));
    EXPECT_EQ(log.count(std::string("[ERROR] JSON exception in (") + kSignature + ") = "), 1);
    EXPECT_EQ(read.raw, j["raw"].get<std::string>());
    EXPECT_EQ(read.name, "LOC");
    EXPECT_EQ(read.bearing_mag, 0.0f);

    LogLines wrongKind;
    XPNavAid fromArray;
    // A JSON array instead of an object also logs one JSON exception and still returns true.
    EXPECT_TRUE(fromArray.from_json(ordered_json::array({1, 2})));
    EXPECT_EQ(wrongKind.count("[ERROR] JSON exception in ("), 1);
}

TEST(XPNavAidJson, NumbersBeyondTheirFieldAreLoggedAndStopTheReading) {
    const ordered_json row = XPNavAid(std::string("5 45.57 10.11 410 10810 18 78700.009 IGBB XGBB LI 22 LOC")).to_json();
    for (const char* key : {"elev", "freq", "range", "type", "lat", "bearing_mag"}) {
        ordered_json j = row;
        // 1e300 fits none of these fields, not even a float. Each one logs a "number" exception
        // and leaves a record that differs from the original.
        j[key] = 1e300;
        LogLines log;
        XPNavAid read;
        EXPECT_TRUE(read.from_json(j));
        EXPECT_EQ(log.count(std::string("[ERROR] Exception in (") + kSignature + ") = number "), 1) << key;
        EXPECT_NE(read.to_json().dump(), row.dump()) << key;
    }
}
