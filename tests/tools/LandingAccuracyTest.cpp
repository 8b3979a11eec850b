// Every scenario flown through the headless host with the real plug-in: the
// landing report the plug-in saved, compared with the scenario's truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stb_image.h>
#include <string>
#include <utility>
#include <vector>

#include "FixtureAirfield.h"
#include "FixtureRunway.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace scenario;

namespace {

// Far enough out to cross the check height of 1000 ft, at the simulator's
// own frame rate: the recorder takes every frame near the ground.
constexpr double kStartNm = 5.0;
constexpr double kDt = 1.0 / 60;

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// A report's time stamp as seconds of the flight: the host's clock starts at
// 2024-06-01T12:00:00Z, and the flight's first frame comes once the plug-in
// has loaded its navigation data.
double flightSeconds(const json& timestamp, const json& truth) {
    const std::string iso = timestamp.at("iso");
    EXPECT_EQ(iso.substr(0, 11), "2024-06-01T") << iso;
    return (std::stod(iso.substr(11, 2)) - 12) * 3600 + std::stod(iso.substr(14, 2)) * 60 + std::stod(iso.substr(17)) -
           truth.at("sim_time_at_start_s").get<double>();
}

// One flight in a temporary simulator folder, removed afterwards.
class FlightFolder {
public:
    ~FlightFolder() {
        simhost::Host::instance().reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    // Flies the scenario; with a profile, the aircraft's profile file holds it,
    // else the fly tool's approach profile.
    fly::RunResult fly(Kind kind, const std::string& profile = "") {
        char pattern[] = "/tmp/glideward-landing-XXXXXX";
        folder = mkdtemp(pattern);
        fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
        if (!profile.empty()) {
            const fs::path profiles = folder / "Output/preferences/Glideward/aircraftConfigs";
            fs::create_directories(profiles);
            std::ofstream(profiles / "A320_by_Glide.gwcfg") << profile;
        }
        fly::RunOptions options;
        options.pluginPath = GW_PLUGIN;
        options.folder = folder.string();
        options.dt = kDt;
        options.flight.kind = kind;
        options.flight.seed = 7;
        options.flight.startDistanceNm = kStartNm;
        options.aircraftProfile = GW_APPROACH_PROFILE;
        const fly::Airfield field = fixtureAirfield(kind);
        const fly::RunResult result = fly::runFlight(field.runway, field.aid, options);
        truth = readJson(folder / "truth.json");
        std::ifstream log(folder / "Log.txt");
        logText.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        return result;
    }

    fs::path folder;
    json truth;
    std::string logText;
};

class LandingAccuracy : public ::testing::TestWithParam<KindInfo> {};

struct Rgb {
    int r, g, b;
};

// The window backgrounds of the report, approach-monitor and touchdown-indicator
// windows (0.149, 0.196, 0.251 at 0.8 alpha over the black screen), and the
// detailed report's own, Dear ImGui's default window background.
constexpr Rgb kOverlayBackground = {30, 40, 51};
constexpr Rgb kDetailedBackground = {15, 15, 15};
// What the pages write in: the verdicts' green and orange (a Warning's), and
// the default text's white.
constexpr Rgb kGreen = {51, 230, 51};
constexpr Rgb kOrange = {227, 82, 8};
constexpr Rgb kWhite = {255, 255, 255};

bool near(const unsigned char* p, Rgb c, int tolerance = 3) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// A window's picture: a PNG of a window-sized box, not blank (not all of it
// the black of the screen), in the window's background colour at its corners,
// with text in the given colour on it.
void expectWindowPicture(const fs::path& file, Rgb background, Rgb text) {
    SCOPED_TRACE(file.filename().string());
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a picture: " << file;
    EXPECT_GE(width, 100);
    EXPECT_GE(height, 10);
    int black = 0, inText = 0;
    for (int i = 0; i < width * height; ++i) {
        black += near(pixels + 3 * i, {0, 0, 0}, 0);
        inText += near(pixels + 3 * i, text, 10);
    }
    EXPECT_LT(black, width * height);
    // The cores of a line's glyphs.
    EXPECT_GE(inText, 20) << "text in " << text.r << " " << text.g << " " << text.b;
    for (const auto& [x, y] : {std::pair{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}}) {
        const unsigned char* p = pixels + 3 * (y * width + x);
        EXPECT_TRUE(near(p, background)) << "at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]);
    }
    stbi_image_free(pixels);
}

// The verdict of the report's requirement groups: STABLE unless a Warning
// group failed; the failed groups by name.
std::string verdict(const json& report) {
    bool unstable = false;
    std::string failed;
    for (const json& group : report.at("messages")) {
        if (group["primary"].is_null() || group["primary"].get<bool>()) continue;
        unstable = unstable || group["type"] == 2;
        failed += " " + group["name"].get<std::string>();
    }
    return (unstable ? "UNSTABLE" : "STABLE") + failed;
}

}  // namespace

TEST_P(LandingAccuracy, TheSavedReportAgreesWithTheTruth) {
    FlightFolder flight;
    const fly::RunResult r = flight.fly(GetParam().kind);
    const json& truth = flight.truth;
    const std::string& logText = flight.logText;
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty()) << r.offMainThreadCalls.front();
    EXPECT_TRUE(r.faults.empty()) << r.faults.front();
    EXPECT_EQ(r.analysesEnded, r.recordingsEnded);

    // The approach monitor shows on a final that is not stable; it closes
    // 3 s after the approach became stable, which a stable one was before 1500 ft.
    const bool unstable = GetParam().kind == Kind::FastApproach;
    std::set<std::string> pictures;
    for (const std::string& picture : r.pictures) pictures.insert(fs::path(picture).filename());
    EXPECT_EQ(pictures.count("approach-monitor.png"), unstable ? 1u : 0u);
    pictures.erase("approach-monitor.png");
    // The failing Warning's line.
    if (unstable) expectWindowPicture(flight.folder / "approach-monitor.png", kOverlayBackground, kOrange);
    if (truth["touchdowns"].empty()) {
        // A go-around without contact records no landing.
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(logText.find("New report ready!"), std::string::npos);
        EXPECT_TRUE(pictures.empty());
        return;
    }
    // The touchdown indicator in the rollout, the short report when it popped
    // up and the detailed report opened on it.
    EXPECT_EQ(pictures, (std::set<std::string>{"touchdown-indicator.png", "short-report.png", "detailed-report.png"}));
    expectWindowPicture(flight.folder / "touchdown-indicator.png", kOverlayBackground, kWhite);
    expectWindowPicture(flight.folder / "short-report.png", kOverlayBackground, unstable ? kOrange : kGreen);
    expectWindowPicture(flight.folder / "detailed-report.png", kDetailedBackground, kWhite);
    ASSERT_EQ(r.reports.size(), 1u) << logText;
    const json report = readJson(r.reports[0]);
    const json& a = report.at("analysis");
    // Judged by the approach profile: too fast below the check height is
    // unstable; the bounce's firm touchdown is a Caution only.
    const std::string name = GetParam().name;
    const std::string expected = name == "fast-approach" ? "UNSTABLE Below 150 kn"
                                 : name == "bounce"      ? "STABLE Less than 400 fpm"
                                                         : "STABLE";
    EXPECT_EQ(verdict(report), expected) << report["messages"].dump(1);
    EXPECT_EQ(a["apt"]["icao"], truth["airport"]["icao"]);
    EXPECT_EQ(a["rwy"]["begin"]["name"], truth["runway"]["name"]);
    ASSERT_EQ(a["touchdowns"].size(), truth["touchdown_count"].get<std::size_t>());

    // The smoothed vertical speed and its 1.5 s window lag the true vertical
    // speed a little.
    const json& first = a["touchdowns"][0];
    const json& t = truth["touchdowns"][0];
    const double vs = t["vs_at_contact_fpm"];
    EXPECT_NEAR(first["fpm_agl"].get<double>(), vs, std::max(0.25 * std::fabs(vs), 40.0));
    // The fly tool's figure when no report is saved: the same, from the
    // published vertical speed.
    ASSERT_TRUE(r.detected.sinkRateFpm);
    EXPECT_FLOAT_EQ(static_cast<float>(*r.detected.sinkRateFpm), first["fpm_agl"].get<float>());
    EXPECT_NEAR(first["g_vertical"].get<double>(), t["g"].get<double>(), 0.05);
    EXPECT_NEAR(first["threshold_dist"].get<double>(), t["threshold_dist_m"].get<double>(), 10);
    EXPECT_NEAR(first["centerline_dist"].get<double>(), t["centerline_dist_m"].get<double>(), 3);
    // Taken from the frame before the contact.
    EXPECT_NEAR(first["kias"].get<double>(), t["ias_kn"].get<double>(), 0.01);
    EXPECT_NEAR(first["bank"].get<double>(), t["bank_deg"].get<double>(), 0.01);
    EXPECT_NEAR(first["crab"].get<double>(), t["crab_deg"].get<double>(), 0.01);
    for (std::size_t i = 0; i < a["touchdowns"].size(); ++i) {
        const json& contact = truth["touchdowns"][i];
        EXPECT_NEAR(flightSeconds(a["touchdowns"][i]["timestamp"], truth), contact["time_s"].get<double>(), 1e-3);
        EXPECT_NEAR(a["touchdowns"][i]["threshold_dist"].get<double>(), contact["threshold_dist_m"].get<double>(), 10);
    }

    // A complete report: the approach crossed the check height, the rollout
    // was measured; a touch-and-go's rollout ends in the air.
    ASSERT_FALSE(a["app"].is_null());
    EXPECT_NEAR(a["app"]["threshold"]["crossing_height"].get<double>(),
                truth["threshold_crossing_height_ft"].get<double>(), 2);
    ASSERT_FALSE(a["rollout"].is_null());
    EXPECT_EQ(a["rollout"]["go_around"], truth["go_around"]);
    if (!truth["rollout"].is_null()) {
        EXPECT_NEAR(flightSeconds(a["rollout"]["end"], truth), truth["rollout"]["end_time_s"].get<double>(), 1e-3);
        EXPECT_NEAR(a["rollout"]["roll_dist"].get<double>(), truth["rollout"]["roll_dist_m"].get<double>(), 10);
        EXPECT_NEAR(a["rollout"]["landing_dist50"].get<double>(), truth["rollout"]["landing_dist50_m"].get<double>(),
                    10);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LandingAccuracy, ::testing::ValuesIn(kinds()), nameOf);

namespace {
// Check heights chosen by NAV1, and four groups: a speed limit kept, one
// broken, a touchdown rate from the analysis, and the tuned localizer's
// deviation (not recorded when NAV1 is off: the group cannot be judged).
const char* const kJudgingProfile = R"({
    "enabled": true,
    "acf": {"icao": "A320", "author": "Glideward scenarios"},
    "speed": {"taxi": 30},
    "autoUpdate": false,
    "replace_dref": [],
    "checkHeights": [
        {"name": "ILS", "height": 1000, "primaryCondition": "$sim/cockpit/radios/nav1_freq_hz > 0"},
        {"name": "VISUAL", "height": 500, "primaryCondition": "1"}
    ],
    "requirementGroups": [
        {"name": "Stable speed", "requirements": [
            {"name": "Below 150 kn", "type": 2, "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 150",
             "beginConditionMarker": "#CH", "endConditionMarker": "#TD-3000ms"}]},
        {"name": "Slow final", "requirements": [
            {"name": "Below 130 kn", "type": 1, "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 130",
             "beginConditionMarker": "#CH", "endConditionMarker": "#TD-3000ms"}]},
        {"name": "Gentle touchdown", "requirements": [
            {"name": "Less than 400 fpm", "type": 2, "primaryCondition": "$analysis.touchdown_combined.fpm_agl.max > -400",
             "beginConditionMarker": "#TD_FIRST", "endConditionMarker": "#INSTANT"}]},
        {"name": "On the localizer", "requirements": [
            {"name": "Within a dot", "type": 1, "primaryCondition": "abs($sim/cockpit/radios/nav1_hdef_dot) < 1",
             "secondaryCondition": "$sim/cockpit/radios/nav1_freq_hz > 0", "secondaryConditionMarker": "#CH",
             "beginConditionMarker": "#CH", "endConditionMarker": "#TD-3000ms"}]}
    ]
})";
}  // namespace

// The profile's groups judged on the analysis thread over the recorded
// landing, each in the report in profile order.
TEST(LandingRequirements, GroupsAreJudgedOverTheRecordedLanding) {
    struct Case {
        Kind kind;
        const char* checkHeight;
        std::vector<std::string> results;  // per group
    };
    const Case cases[] = {
        {Kind::IlsLanding, "ILS", {"passed", "failed", "passed", "passed"}},
        {Kind::VisualLanding, "VISUAL", {"passed", "failed", "passed", "does not apply"}},
        {Kind::Bounce, "ILS", {"passed", "failed", "failed", "passed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(info(c.kind).name);
        FlightFolder flight;
        const fly::RunResult r = flight.fly(c.kind, kJudgingProfile);
        EXPECT_TRUE(r.offMainThreadCalls.empty()) << r.offMainThreadCalls.front();
        ASSERT_EQ(r.reports.size(), 1u) << flight.logText;
        const json report = readJson(r.reports[0]);
        EXPECT_EQ(report["analysis"]["app"]["checkHeight"]["name"], c.checkHeight);
        std::vector<std::string> results;
        for (const json& group : report["messages"])
            results.push_back(group["primary"].is_null() ? "does not apply"
                                                         : (group["primary"].get<bool>() ? "passed" : "failed"));
        EXPECT_EQ(results, c.results) << report["messages"].dump(1);
        ASSERT_EQ(report["messages"].size(), 4u);
        EXPECT_EQ(report["messages"][1]["name"], "Below 130 kn");
        EXPECT_EQ(report["messages"][1]["type"], 1);
    }
}
