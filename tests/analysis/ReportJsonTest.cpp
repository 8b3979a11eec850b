// The report document built from memory and read back: what each state of a
// report writes (absent records, empty lists, navaids, figures that are not
// finite) and how the readers treat what they cannot read.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/string_generator.hpp>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "LogWatch.h"
#include "ReportTestSupport.h"
#include "Signature.h"
#include "core/RepeatableLine.h"

using nlohmann::ordered_json;
using namespace reporttest;

namespace {

// raw is built as type and ident joined by a space; for example navaid(4, "IAAA") has raw "4
// IAAA".
XPNavAid navaid(int type, const std::string& ident) {
    XPNavAid aid;
    aid.type = type;
    aid.ident = ident;
    aid.raw = std::to_string(type) + " " + ident;
    return aid;
}

// Only fpm_agl varies; kias and a set timestamp (index 10) are fixed, so every contact reads back
// as a full touchdown.
Touchdown contact(float fpm) {
    Touchdown t;
    t.fpm_agl = fpm;
    t.kias = 130;
    t.timestamp.index = 10;
    t.timestamp.time = boost::posix_time::time_from_string("2024-05-01 10:00:00");
    return t;
}

// A report as the analysis leaves it: approach, touchdowns and rollout.
Report analysedReport() {
    // Both approach and rollout are present, so complete() is true. The summary is built from the
    // two touchdowns: fpm -150 and -90 give touchdown_count 2 and fpm_agl.max -150, the harder of
    // the two.
    Report report;
    report.version = semver::version(1, 3, 3);
    report.analysis.id = boost::uuids::string_generator()("0f8fad5b-d9cb-469f-a165-70867728950e");
    report.analysis.app.emplace();
    report.analysis.touchdowns = {contact(-150), contact(-90)};
    report.analysis.touchdown_combined.from_vector(report.analysis.touchdowns);
    report.analysis.rollout.emplace();
    return report;
}

// The document as a file holds it, read back into a fresh report.
Report readBack(const Report& report, bool* valid = nullptr) {
    Report read;
    // The document goes through dump(4) and parse, as a saved file would. The return value of
    // from_json, which is false when the hash does not match, is passed out through valid.
    const bool result = read.from_json(ordered_json::parse(report.to_json().dump(4)), true);
    if (valid) *valid = result;
    return read;
}

using ReportJsonTest = ReportFolderTest;

// A default report counts as valid, has version 0.1.0 and a nil id, and is not complete.
TEST_F(ReportJsonTest, NewReport) {
    const Report report;
    EXPECT_TRUE(report.valid);
    EXPECT_EQ(report.version, semver::version(0, 1, 0));
    EXPECT_TRUE(report.analysis.id.is_nil());
    EXPECT_FALSE(report.analysis.app.has_value());
    EXPECT_FALSE(report.analysis.rollout.has_value());
    EXPECT_TRUE(report.analysis.touchdowns.empty());
    EXPECT_TRUE(report.messages.empty());
    EXPECT_FALSE(report.complete());

    Report approachOnly;
    approachOnly.analysis.app.emplace();
    EXPECT_FALSE(approachOnly.complete());
    Report rolloutOnly;
    rolloutOnly.analysis.rollout.emplace();
    EXPECT_FALSE(rolloutOnly.complete());
}

// The top-level and analysis keys come out in a fixed order. The hash is 32 lower-case hex digits,
// and the va and official flags are grouped under aircraft_profile_type.
TEST_F(ReportJsonTest, DocumentKeysAndHash) {
    const ordered_json j = analysedReport().to_json();
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"plugin_version", "userID", "virtual_airline", "analysis",
                                              "messages", "hash"}));
    EXPECT_EQ(j["plugin_version"], "1.3.3");
    EXPECT_EQ(j["userID"], kUserID);
    EXPECT_TRUE(std::regex_match(j["hash"].get<std::string>(), std::regex("[0-9a-f]{32}")));
    keys.clear();
    for (const auto& item : j["analysis"].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "app", "touchdowns", "touchdown_combined", "rollout", "apt",
                                              "rwy", "aircraft", "aircraft_profile_type"}));
    EXPECT_EQ(j["analysis"]["id"], "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(j["analysis"]["aircraft_profile_type"].dump(), R"({"va":false,"official":false})");

    // The user ID is the settings' when the document is built.
    GeneralConfig::Instance()->setUserID("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    EXPECT_EQ(analysedReport().to_json()["userID"], "7c9e6679-7425-40de-944b-e07fc1f90ae7");
}

// Messages are written as an array, empty as [], only for a complete report. Once the approach is
// removed they are written as null, and reading null gives an empty list with the report still
// valid.
TEST_F(ReportJsonTest, ResultsAreWrittenOnlyForACompleteReport) {
    Report report = analysedReport();
    EXPECT_EQ(report.to_json()["messages"].dump(), "[]");
    report.messages.emplace_back();
    EXPECT_EQ(report.to_json()["messages"].size(), 1u);

    report.analysis.app.reset();
    EXPECT_TRUE(report.to_json()["messages"].is_null());
    bool valid = false;
    const Report read = readBack(report, &valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(read.messages.empty());
    EXPECT_FALSE(read.analysis.app.has_value());
}

// An empty touchdown list is written as null. Reading it back gives a default Touchdown_combined
// rather than anything taken from the file.
TEST_F(ReportJsonTest, ReportWithoutTouchdownsWritesNullAndReadsTheInitialSummary) {
    Report report = analysedReport();
    report.analysis.touchdowns.clear();
    EXPECT_TRUE(report.to_json()["analysis"]["touchdowns"].is_null());
    bool valid = false;
    const Report read = readBack(report, &valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(read.analysis.touchdowns.empty());
    EXPECT_EQ(read.analysis.touchdown_combined.to_json(), Touchdown_combined().to_json());
}

// The summary written to the file is ignored on read and rebuilt from the touchdowns: -150 and -90
// again give max -150 and count 2, not the -999 and 7 that were written.
TEST_F(ReportJsonTest, SummaryIsRebuiltFromTheTouchdownsNotRead) {
    Report report = analysedReport();
    report.analysis.touchdown_combined.fpm_agl.max = -999;  // never what a file says
    report.analysis.touchdown_combined.touchdown_count = 7;
    const Report read = readBack(report);
    EXPECT_EQ(read.analysis.touchdown_combined.fpm_agl.max, -150.0f);
    EXPECT_EQ(read.analysis.touchdown_combined.touchdown_count, 2);
}

TEST_F(ReportJsonTest, NavaidsAreWrittenOnePerKindAndReadInLocalizerGlideslopeDmeOrder) {
    Report report = analysedReport();
    EXPECT_TRUE(report.to_json()["analysis"]["app"]["nav"].is_null());

    // Types 4 and 5 are written under loc, 6 under gs, and 12 and 13 under dme. When two navaids
    // share a kind the later one wins (LBBB over IAAA, DBBB over DAAA), and type 2 is not written.
    report.analysis.app->nav = {navaid(4, "IAAA"), navaid(12, "DAAA"), navaid(2, "NDB"), navaid(5, "LBBB"),
                                navaid(6, "GAAA"), navaid(13, "DBBB")};
    const ordered_json nav = report.to_json()["analysis"]["app"]["nav"];
    std::vector<std::string> keys;
    for (const auto& item : nav.items()) keys.push_back(item.key() + "=" + item.value()["ident"].get<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"loc=LBBB", "dme=DBBB", "gs=GAAA"}));

    // Reading back gives one navaid per kind, in loc, gs, dme order, whatever order the keys were
    // written in.
    const Report read = readBack(report);
    ASSERT_EQ(read.analysis.app->nav.size(), 3u);
    EXPECT_EQ(read.analysis.app->nav[0].ident, "LBBB");
    EXPECT_EQ(read.analysis.app->nav[1].ident, "GAAA");
    EXPECT_EQ(read.analysis.app->nav[2].ident, "DBBB");

    // With no navaid of those kinds, nav is written as null.
    report.analysis.app->nav = {navaid(2, "NDB"), navaid(3, "VOR")};
    EXPECT_TRUE(report.to_json()["analysis"]["app"]["nav"].is_null());
}

// Only the approach's begin is set; its end is written as "not-a-date-time". Reading that back
// logs a Timestamp error, yet the approach is kept, with its end left unset and its begin set.
TEST_F(ReportJsonTest, UnsetApproachEndIsLoggedAndTheApproachStays) {
    Report report = analysedReport();
    report.analysis.app->begin = contact(0).timestamp;
    EXPECT_EQ(report.to_json()["analysis"]["app"]["end"]["iso"], "not-a-date-time");
    LogWatch log;
    bool valid = false;
    const Report read = readBack(report, &valid);
    EXPECT_TRUE(valid);
    ASSERT_TRUE(read.analysis.app.has_value());
    EXPECT_FALSE(read.analysis.app->end.isSet());
    EXPECT_TRUE(read.analysis.app->begin.isSet());
    EXPECT_TRUE(
        log.contains(gwtest::signatures("[ERROR] Exception in (bool Timestamp::from_json(const ordered_json&))")))
        << log.dump();
}

TEST_F(ReportJsonTest, FiguresThatAreNotFiniteAreWrittenNullAndFailTheirRecord) {
    Report report = analysedReport();
    report.analysis.touchdowns[1].g_vertical = std::numeric_limits<float>::quiet_NaN();
    report.analysis.app->kias.min = std::numeric_limits<float>::infinity();
    // Non-finite floats are dumped by nlohmann::json as null, so the round trip through text shows
    // what a file would hold.
    const ordered_json written = ordered_json::parse(report.to_json().dump());
    EXPECT_TRUE(written["analysis"]["touchdowns"][1]["g_vertical"].is_null());
    EXPECT_TRUE(written["analysis"]["app"]["kias"]["min"].is_null());

    LogWatch log;
    bool valid = false;
    // The hash was computed over the nulls, so the report is valid. The approach reader fails on
    // kias.min and the approach is dropped. The touchdown reader fails on g_vertical, but that
    // touchdown is kept with the fields read before the failure, such as fpm_agl -90.
    const Report read = readBack(report, &valid);
    EXPECT_TRUE(valid);                         // the hash covers what was written
    EXPECT_FALSE(read.analysis.app.has_value());  // its reader failed
    ASSERT_EQ(read.analysis.touchdowns.size(), 2u);  // kept, read up to the failure
    EXPECT_EQ(read.analysis.touchdowns[1].fpm_agl, -90.0f);
    EXPECT_TRUE(
        log.contains(gwtest::signatures("JSON exception in (bool Approach::from_json(const ordered_json&, bool))")))
        << log.dump();
    EXPECT_TRUE(log.contains(gwtest::signatures("JSON exception in (bool Touchdown::from_json(const ordered_json&))")))
        << log.dump();
}

TEST_F(ReportJsonTest, ReadersOfTheAnalysisFailAloneAndTheReportStaysValid) {
    const ordered_json document = analysedReport().to_json();
    struct Case {
        const char* what;
        std::function<void(ordered_json&)> edit;  // on "analysis"
        std::function<bool(const Report&)> outcome;
        const char* line;
    };
    // Each case edits only the analysis object. outcome checks which records survived, and line is
    // the log text expected, or nullptr when nothing should be logged. A missing loc_dev or a null
    // gs_dev keeps the approach, with loc_dev.max at -9999. A malformed id leaves the id nil and
    // no touchdowns. A single number in place of the touchdown list still yields one touchdown. A
    // touchdown missing a key is kept, so the count stays 2.
    const Case cases[] = {
        {"rollout without its dotted key", [](ordered_json& a) { a["rollout"].erase("centerline_dist.max"); },
         [](const Report& r) { return !r.analysis.rollout && r.analysis.app; }, "Rollout::from_json"},
        {"approach without sink rates", [](ordered_json& a) { a["app"].erase("sinkrate"); },
         [](const Report& r) { return !r.analysis.app && r.analysis.rollout; }, "Approach::from_json"},
        {"approach deviations absent", [](ordered_json& a) { a["app"].erase("loc_dev"); a["app"]["gs_dev"] = nullptr; },
         [](const Report& r) { return r.analysis.app && r.analysis.app->loc_dev.max == -9999.0f; }, nullptr},
        {"deviation of the wrong type", [](ordered_json& a) { a["app"]["gs_dev"]["max"] = "large"; },
         [](const Report& r) { return !r.analysis.app; }, "Approach::from_json"},
        {"identifier no UUID", [](ordered_json& a) { a["id"] = "6f9619ff-8b86"; },
         [](const Report& r) { return r.analysis.id.is_nil() && r.analysis.touchdowns.empty(); },
         "Exception in (bool Analysis::from_json(const ordered_json&, bool)) = "},
        {"profile type no object", [](ordered_json& a) { a["aircraft_profile_type"] = true; },
         [](const Report& r) { return r.analysis.touchdowns.empty(); }, "Analysis::from_json"},
        {"touchdowns as one value", [](ordered_json& a) { a["touchdowns"] = 5; },
         [](const Report& r) { return r.analysis.touchdowns.size() == 1; }, "Touchdown::from_json"},
        {"broken touchdown kept", [](ordered_json& a) { a["touchdowns"][0].erase("elevation"); },
         [](const Report& r) { return r.analysis.touchdowns.size() == 2 && r.analysis.touchdown_combined.touchdown_count == 2; },
         "Touchdown::from_json"},
        {"no touchdowns key", [](ordered_json& a) { a.erase("touchdowns"); },
         [](const Report& r) { return r.analysis.touchdowns.empty() && r.analysis.app && r.analysis.rollout; },
         "Analysis::from_json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case a report read of its own: the cases together log more
        // failures of records than a minute allows (RepeatedLinesTest).
        gw::RepeatableLine::sayCountsAndBeginAnew();
        ordered_json edited = document;
        c.edit(edited["analysis"]);
        LogWatch log;
        Report read;
        // signedDocument re-signs the edited document, so from_json returns true and only the
        // failing record reader is under test.
        EXPECT_TRUE(read.from_json(signedDocument(edited), true)) << log.dump();
        EXPECT_TRUE(c.outcome(read)) << edited["analysis"].dump();
        if (c.line) {
            EXPECT_TRUE(log.contains(gwtest::signatures(c.line))) << log.dump();
        }
    }
}

TEST_F(ReportJsonTest, ProfileOfAReadReportIsWrittenAsTheFileHeldIt) {
    Report report = analysedReport();
    report.analysis.aircraft = AircraftConfig("A20N", "Kelvo Sim", false);
    report.analysis.aircraft.taxiSpeed = 22;
    ordered_json document = report.to_json();
    // A profile from an older or newer plug-in, with keys this one does not know.
    document["analysis"]["aircraft"]["checkHeights"] = ordered_json::array({{{"name", "Gate"}, {"height", 800}}});
    document["analysis"]["aircraft"]["futureKey"] = {1, 2, 3};
    // held is the aircraft object as the file carries it, including the unknown checkHeights and
    // futureKey.
    const ordered_json held = document["analysis"]["aircraft"];

    Report read;
    ASSERT_TRUE(read.from_json(signedDocument(document), true));
    EXPECT_EQ(read.analysis.aircraft.getICAO(), "A20N");
    EXPECT_EQ(read.analysis.aircraft.taxiSpeed, 22);
    // A report read from a file writes its aircraft object back exactly as read, unknown keys
    // included, rather than rebuilding it from the parsed profile.
    EXPECT_EQ(read.to_json()["analysis"]["aircraft"], held);

    // A report the analysis makes writes its own profile.
    EXPECT_EQ(report.to_json()["analysis"]["aircraft"], report.analysis.aircraft.to_json());
}

}  // namespace
