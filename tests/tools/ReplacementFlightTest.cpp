// Landings flown through the headless host with the real plug-in while a
// downloaded profile, adopted early on the approach, replaces a NAV1 dataref
// that the plug-in reads through the replacements (the frequency live and on
// the recorded approach, the glideslope in the analysis) by one the aircraft
// publishes late or never. The moments without it read the simulator's own
// dataref: every landing gets its report, and the log says so once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "ProfileFlight.h"

using nlohmann::json;

namespace {

struct ReplacementCase {
    const char* name;         // of the test
    const char* replaced;     // the simulator's own dataref
    const char* replacement;  // the aircraft's, published as a float
    std::optional<double> publishedAtS;  // flight time; never when empty
    double (*value)(const scenario::State&);
};

double nav1Frequency(const scenario::State& s) { return s.nav1Freq; }
double glideslopeDots(const scenario::State& s) { return s.vdefDots; }

constexpr const char* kFrequency = "sim/cockpit/radios/nav1_freq_hz";
constexpr const char* kGlideslope = "sim/cockpit/radios/nav1_vdef_dot";

// 40 s in is before the check height of 1000 ft, 70 s in below it.
const ReplacementCase kCases[] = {
    {"FrequencyNeverPublished", kFrequency, "a320/radios/nav1_freq", std::nullopt, nav1Frequency},
    {"FrequencyPublished40sIn", kFrequency, "a320/radios/nav1_freq", 40.0, nav1Frequency},
    {"FrequencyPublished70sIn", kFrequency, "a320/radios/nav1_freq", 70.0, nav1Frequency},
    {"GlideslopeNeverPublished", kGlideslope, "a320/radios/gs_dots", std::nullopt, glideslopeDots},
    {"GlideslopePublished40sIn", kGlideslope, "a320/radios/gs_dots", 40.0, glideslopeDots},
    {"GlideslopePublished70sIn", kGlideslope, "a320/radios/gs_dots", 70.0, glideslopeDots},
};

void PrintTo(const ReplacementCase& c, std::ostream* out) { *out << c.name; }

// The repository's profile: one replacement, one group judged at touchdown.
std::string profileReplacing(const ReplacementCase& c) {
    json profile = json::parse(R"({
        "acf": {"icao": "A320", "author": "Glideward scenarios"},
        "autoUpdate": true,
        "requirementGroups": [{"name": "Gentle touchdown", "requirements": [
            {"name": "Less than 600 fpm", "type": 2,
             "primaryCondition": "$analysis.touchdown_combined.fpm_agl.max > -600",
             "beginConditionMarker": "#TD_FIRST", "endConditionMarker": "#INSTANT"}]}]
    })");
    profile["replace_dref"] = json::array({{{"old", c.replaced}, {"new", c.replacement}}});
    return profile.dump();
}

int linesWith(const std::string& log, const std::string& text) {
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

class ReplacementFlight : public ::testing::TestWithParam<ReplacementCase> {};

}  // namespace

TEST_P(ReplacementFlight, TheLandingGetsItsReportWithABoundedLog) {
    const ReplacementCase& c = GetParam();
    simhost::Host& host = simhost::Host::instance();
    const gwtest::ProfileFlight flight =
        gwtest::flyAdoptingDownload(profileReplacing(c), [&](const scenario::State& s, simhost::Plugin&) {
            if (!c.publishedAtS || s.time < *c.publishedAtS) return;
            // The aircraft's plug-in publishes it from here, holding what the
            // simulator's own holds.
            if (!host.hasDataRef(c.replacement)) host.defineDataRef(c.replacement, xplmType_Float);
            host.set(c.replacement, c.value(s));
        });
    const fly::RunResult& r = flight.result;
    const std::string& log = flight.log;

    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty());
    EXPECT_TRUE(r.faults.empty());
    ASSERT_EQ(flight.adopted, true);
    ASSERT_EQ(flight.reports.size(), 1u) << log.substr(0, 20000);
    EXPECT_EQ(linesWith(log, "Exception in Analyse"), 0);
    EXPECT_EQ(linesWith(log, "[FATAL]"), 0) << log.substr(0, 20000);
    // Looked up when the download was taken over: the holder's line, once.
    EXPECT_EQ(linesWith(log, std::string("Dataref not found (ManagedDataref):") + c.replacement), 1);
    EXPECT_LT(linesWith(log, "Dataref not found"), 5);
    EXPECT_EQ(linesWith(log, "[INFO] Live snapshot takes the dataref published since its profile was applied: '" +
                                 std::string(c.replacement) + "'"),
              c.publishedAtS ? 1 : 0);

    // What a pilot expects of this ILS landing, whichever dataref each moment read.
    const json report = json::parse(flight.reports[0]);
    const json& approach = report.at("analysis").at("app");
    EXPECT_EQ(approach.at("nav").at("loc").at("ident"), "IGAA") << approach.dump(1);
    const double glideslope = approach.at("gs_dev").at("max").get<double>();
    EXPECT_GE(glideslope, 0);
    EXPECT_LE(glideslope, 2.5);
    ASSERT_EQ(report.at("messages").size(), 1u);
    EXPECT_EQ(report["messages"][0]["name"], "Gentle touchdown");
}

INSTANTIATE_TEST_SUITE_P(NavReplacements, ReplacementFlight, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplacementCase>& info) { return info.param.name; });
