// Every scenario flown through the headless host with the real plug-in: the
// landing report the plug-in saved, compared with the scenario's truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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
// 2024-06-01T12:00:00Z with the flight's first frame.
double flightSeconds(const json& timestamp) {
    const std::string iso = timestamp.at("iso");
    EXPECT_EQ(iso.substr(0, 11), "2024-06-01T") << iso;
    return (std::stod(iso.substr(11, 2)) - 12) * 3600 + std::stod(iso.substr(14, 2)) * 60 + std::stod(iso.substr(17));
}

class LandingAccuracy : public ::testing::TestWithParam<KindInfo> {
protected:
    void TearDown() override {
        simhost::Host::instance().reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    fly::RunResult fly(Kind kind) {
        char pattern[] = "/tmp/glideward-landing-XXXXXX";
        folder = mkdtemp(pattern);
        fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
        fly::RunOptions options;
        options.pluginPath = GW_PLUGIN;
        options.folder = folder.string();
        options.dt = kDt;
        options.flight.kind = kind;
        options.flight.seed = 7;
        options.flight.startDistanceNm = kStartNm;
        const fly::RunResult result = fly::runFlight(xgaa27R(), xgaa27RIls(), options);
        truth = readJson(folder / "truth.json");
        std::ifstream log(folder / "Log.txt");
        logText.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        return result;
    }

    fs::path folder;
    json truth;
    std::string logText;
};

}  // namespace

TEST_P(LandingAccuracy, TheSavedReportAgreesWithTheTruth) {
    const fly::RunResult r = fly(GetParam().kind);
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty()) << r.offMainThreadCalls.front();
    EXPECT_TRUE(r.faults.empty()) << r.faults.front();
    EXPECT_EQ(r.analysesEnded, r.recordingsEnded);

    if (truth["touchdowns"].empty()) {
        // A go-around without contact records no landing.
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(logText.find("New report ready!"), std::string::npos);
        return;
    }
    ASSERT_EQ(r.reports.size(), 1u) << logText;
    const json report = readJson(r.reports[0]);
    const json& a = report.at("analysis");
    EXPECT_EQ(a["apt"]["icao"], truth["airport"]["icao"]);
    EXPECT_EQ(a["rwy"]["begin"]["name"], truth["runway"]["name"]);
    ASSERT_EQ(a["touchdowns"].size(), truth["touchdown_count"].get<std::size_t>());

    // The smoothed vertical speed and its 1.5 s window lag the true vertical
    // speed a little.
    const json& first = a["touchdowns"][0];
    const json& t = truth["touchdowns"][0];
    const double vs = t["vs_at_contact_fpm"];
    EXPECT_NEAR(first["fpm_agl"].get<double>(), vs, std::max(0.25 * std::fabs(vs), 40.0));
    EXPECT_NEAR(first["g_vertical"].get<double>(), t["g"].get<double>(), 0.05);
    EXPECT_NEAR(first["threshold_dist"].get<double>(), t["threshold_dist_m"].get<double>(), 10);
    EXPECT_NEAR(first["centerline_dist"].get<double>(), t["centerline_dist_m"].get<double>(), 3);
    // Taken from the frame before the contact.
    EXPECT_NEAR(first["kias"].get<double>(), t["ias_kn"].get<double>(), 0.01);
    EXPECT_NEAR(first["bank"].get<double>(), t["bank_deg"].get<double>(), 0.01);
    EXPECT_NEAR(first["crab"].get<double>(), t["crab_deg"].get<double>(), 0.01);
    for (std::size_t i = 0; i < a["touchdowns"].size(); ++i) {
        const json& contact = truth["touchdowns"][i];
        EXPECT_NEAR(flightSeconds(a["touchdowns"][i]["timestamp"]), contact["time_s"].get<double>(), 1e-3);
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
        EXPECT_NEAR(flightSeconds(a["rollout"]["end"]), truth["rollout"]["end_time_s"].get<double>(), 1e-3);
        EXPECT_NEAR(a["rollout"]["roll_dist"].get<double>(), truth["rollout"]["roll_dist_m"].get<double>(), 10);
        EXPECT_NEAR(a["rollout"]["landing_dist50"].get<double>(), truth["rollout"]["landing_dist50_m"].get<double>(),
                    10);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LandingAccuracy, ::testing::ValuesIn(kinds()), nameOf);
