// Landings flown through the headless host with the real plug-in while the
// aircraft's profile replaces a NAV1 dataref that the plug-in reads through
// the replacements (the frequency live and on the recorded approach, the
// glideslope in the analysis) by one the aircraft's own plug-in publishes
// late, never, or withdraws again. The profile is downloaded and adopted
// early on the approach, or stored in the aircraft's file before the
// aircraft loads; or the plug-in starts again after such a download saved
// it. The moments without the replacement read the simulator's own dataref:
// every landing gets its report, and the log says so once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "ProfileFlight.h"
#include "support/AircraftPluginDataref.h"

using nlohmann::json;

namespace {

enum class Arrives {
    Downloaded,  // adopted in place early on the approach
    Stored,      // the aircraft's file, read at the aircraft change
};

struct ReplacementCase {
    const char* name;         // of the test
    Arrives arrives;
    const char* replaced;     // the simulator's own dataref
    const char* replacement;  // the aircraft's, published as a float
    std::optional<double> publishedAtS;  // flight time; never when empty
    std::optional<double> withdrawnAtS;  // the aircraft's plug-in unregisters it
    // The plug-in disabled and enabled, the download saved in the file.
    std::optional<double> restartAtS;
    double (*value)(const scenario::State&);
};

double nav1Frequency(const scenario::State& s) { return s.nav1Freq; }
double glideslopeDots(const scenario::State& s) { return s.vdefDots; }

constexpr const char* kFrequency = "sim/cockpit/radios/nav1_freq_hz";
constexpr const char* kGlideslope = "sim/cockpit/radios/nav1_vdef_dot";
constexpr const char* kFrequencyReplacement = "a320/radios/nav1_freq";
constexpr const char* kGlideslopeReplacement = "a320/radios/gs_dots";
constexpr Arrives kDownloaded = Arrives::Downloaded;
constexpr Arrives kStored = Arrives::Stored;
const std::optional<double> kNever;

// 40 s in is before the check height of 1000 ft, 70 s in below it.
const ReplacementCase kCases[] = {
    {"FrequencyNeverPublished", kDownloaded, kFrequency, kFrequencyReplacement, kNever, kNever, kNever, nav1Frequency},
    {"FrequencyPublished40sIn", kDownloaded, kFrequency, kFrequencyReplacement, 40.0, kNever, kNever, nav1Frequency},
    {"FrequencyPublished70sIn", kDownloaded, kFrequency, kFrequencyReplacement, 70.0, kNever, kNever, nav1Frequency},
    {"GlideslopeNeverPublished", kDownloaded, kGlideslope, kGlideslopeReplacement, kNever, kNever, kNever, glideslopeDots},
    {"GlideslopePublished40sIn", kDownloaded, kGlideslope, kGlideslopeReplacement, 40.0, kNever, kNever, glideslopeDots},
    {"GlideslopePublished70sIn", kDownloaded, kGlideslope, kGlideslopeReplacement, 70.0, kNever, kNever, glideslopeDots},
    {"StoredFrequencyNeverPublished", kStored, kFrequency, kFrequencyReplacement, kNever, kNever, kNever, nav1Frequency},
    {"StoredFrequencyPublished40sIn", kStored, kFrequency, kFrequencyReplacement, 40.0, kNever, kNever, nav1Frequency},
    {"StoredFrequencyPublished70sIn", kStored, kFrequency, kFrequencyReplacement, 70.0, kNever, kNever, nav1Frequency},
    {"StoredGlideslopeNeverPublished", kStored, kGlideslope, kGlideslopeReplacement, kNever, kNever, kNever, glideslopeDots},
    {"StoredGlideslopePublished40sIn", kStored, kGlideslope, kGlideslopeReplacement, 40.0, kNever, kNever, glideslopeDots},
    {"StoredGlideslopePublished70sIn", kStored, kGlideslope, kGlideslopeReplacement, 70.0, kNever, kNever, glideslopeDots},
    {"FrequencyPublished40sInWithdrawn70sIn", kStored, kFrequency, kFrequencyReplacement, 40.0, 70.0, kNever, nav1Frequency},
    {"GlideslopePublished40sInWithdrawn70sIn", kStored, kGlideslope, kGlideslopeReplacement, 40.0, 70.0, kNever, glideslopeDots},
    {"FrequencyNeverPublishedRestartAfterTheDownload", kDownloaded, kFrequency, kFrequencyReplacement, kNever, kNever, 20.0, nav1Frequency},
};

void PrintTo(const ReplacementCase& c, std::ostream* out) { *out << c.name; }

// The profile: one replacement, one group judged at touchdown; the stored one
// asks for no download.
std::string profileReplacing(const ReplacementCase& c) {
    json profile = json::parse(R"({
        "acf": {"icao": "A320", "author": "Glideward scenarios"},
        "requirementGroups": [{"name": "Gentle touchdown", "requirements": [
            {"name": "Less than 600 fpm", "type": 2,
             "primaryCondition": "$analysis.touchdown_combined.fpm_agl.max > -600",
             "beginConditionMarker": "#TD_FIRST", "endConditionMarker": "#INSTANT"}]}]
    })");
    profile["autoUpdate"] = c.arrives == Arrives::Downloaded;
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
    gwtest::AircraftPluginDataref replacement(c.replacement);
    bool restarted = false;
    const gwtest::AfterFrame afterFrame = [&](const scenario::State& s, simhost::Plugin& plugin) {
        // The aircraft's plug-in publishes it holding what the simulator's own holds.
        if (c.withdrawnAtS && s.time >= *c.withdrawnAtS)
            replacement.withdraw();
        else if (c.publishedAtS && s.time >= *c.publishedAtS)
            replacement.publish(c.value(s));
        if (c.restartAtS && !restarted && s.time >= *c.restartAtS) {
            plugin.disable();
            restarted = plugin.enable();
        }
    };
    const gwtest::ProfileFlight flight = c.arrives == Arrives::Downloaded
                                             ? gwtest::flyAdoptingDownload(profileReplacing(c), afterFrame)
                                             : gwtest::flyWithStoredProfile(profileReplacing(c), afterFrame);
    const fly::RunResult& r = flight.result;
    const std::string& log = flight.log;

    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty());
    EXPECT_TRUE(r.faults.empty());
    if (c.arrives == Arrives::Downloaded) {
        ASSERT_EQ(flight.adopted, true);
    }
    EXPECT_EQ(restarted, c.restartAtS.has_value());
    ASSERT_EQ(flight.reports.size(), 1u) << log.substr(0, 20000);
    EXPECT_EQ(linesWith(log, "Could not apply the aircraft profile"), 0);
    EXPECT_EQ(linesWith(log, "Exception in Analyse"), 0);
    EXPECT_EQ(linesWith(log, "[FATAL]"), 0) << log.substr(0, 20000);
    EXPECT_LT(linesWith(log, "[ERROR]"), 5) << log.substr(0, 20000);
    // Looked up when the profile was applied: the holder's line, once.
    EXPECT_EQ(linesWith(log, std::string("Dataref not found (ManagedDataref):") + c.replacement), 1);
    EXPECT_LT(linesWith(log, "Dataref not found"), 5);
    EXPECT_EQ(linesWith(log, "[INFO] Live snapshot takes the dataref published since its profile was applied: '" +
                                 std::string(c.replacement) + "'"),
              c.publishedAtS ? 1 : 0);
    EXPECT_EQ(linesWith(log, "Live snapshot drops the dataref no longer published: '" + std::string(c.replacement) + "'"),
              c.withdrawnAtS ? 1 : 0);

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
