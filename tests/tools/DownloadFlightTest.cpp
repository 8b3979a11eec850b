// A landing flown through the headless host with the real plug-in while the
// aircraft's profile, downloaded on the approach from a TLS test server on
// 127.0.0.1, replaces a dataref the aircraft never publishes: the recorder
// goes on recording, and the landing gets its report, judged by the
// downloaded rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FixtureRunway.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "TlsTestServer.h"
#include "support/RunHostUntil.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kProfileTarget = "/kelvo/glideward/main/aircraftConfigs/A320_by_Glide.gwcfg";

// The profile the pilot keeps: automatic updates on, one group.
const char* const kStoredProfile = R"({
    "acf": {"icao": "A320", "author": "Glideward scenarios"},
    "autoUpdate": true,
    "requirementGroups": [{"name": "Stored", "requirements": [{"name": "Stored", "primaryCondition": "1"}]}]
})";

// The repository's profile: the roll read from a dataref of the aircraft's
// own plug-in, which this aircraft never publishes.
const char* const kDownloadedProfile = R"({
    "acf": {"icao": "A320", "author": "Glideward scenarios"},
    "autoUpdate": true,
    "replace_dref": [{"old": "sim/flightmodel/position/phi", "new": "a320/roll"}],
    "requirementGroups": [
        {"name": "Wings level", "requirements": [
            {"name": "Bank below 30", "type": 2, "primaryCondition": "abs($sim/flightmodel/position/phi) < 30",
             "beginConditionMarker": "#CH", "endConditionMarker": "#TD-3000ms"}]},
        {"name": "Gentle touchdown", "requirements": [
            {"name": "Less than 600 fpm", "type": 2, "primaryCondition": "$analysis.touchdown_combined.fpm_agl.max > -600",
             "beginConditionMarker": "#TD_FIRST", "endConditionMarker": "#INSTANT"}]}
    ]
})";

}  // namespace

TEST(DownloadFlight, ADownloadNamingADatarefNeverPublishedStillGetsTheLandingItsReport) {
    gwtest::TlsTestServer server(gwtest::testCertificates().loopback);
    server.serve("/kelvo/glideward/main/plugin_version.json", {200, "{}"});
    server.serve(kProfileTarget, {200, kDownloadedProfile});
    ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
    char pattern[] = "/tmp/glideward-download-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder.string());
    fs::create_directories(folder / "Output/preferences/Glideward/aircraftConfigs");
    writeFile(folder / "Output/preferences/Glideward/general.cfg", "{}");
    writeFile(folder / "Output/preferences/Glideward/aircraftConfigs/A320_by_Glide.gwcfg", kStoredProfile);

    simhost::Host& host = simhost::Host::instance();
    std::optional<bool> adopted;  // waited for once, early on the approach
    fly::RunOptions options;
    options.pluginPath = GW_PLUGIN;
    options.folder = folder.string();
    options.dt = 0.05;
    options.flight.kind = scenario::Kind::IlsLanding;
    options.flight.seed = 5;
    // Far enough out to cross the check height of 1000 ft well after the adoption.
    options.flight.startDistanceNm = 5.0;
    options.pictures = false;
    options.afterFrame = [&](const scenario::State& s, simhost::Plugin&) {
        if (adopted || s.time < 5) return;
        // The network works in real time, the flight's frames do not wait.
        adopted = gwtest::runHostUntil(host, [&] { return host.logContains("processDownload: autosave=1,done=1"); },
                                       {0.2, std::chrono::milliseconds(5), std::chrono::seconds(60)});
    };
    const fly::RunResult r = fly::runFlight(xgaa27R(), xgaa27RIls(), options);
    const std::string log = readFile(folder / "Log.txt");
    ::unsetenv("GLIDEWARD_RAW_FILE_HOST");
    ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");

    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty());
    EXPECT_TRUE(r.faults.empty());
    EXPECT_EQ(adopted, true);
    EXPECT_EQ(log.find("Could not apply the aircraft profile"), std::string::npos);
    ASSERT_EQ(r.reports.size(), 1u) << log;
    const json report = json::parse(readFile(r.reports[0]));
    // The downloaded rules judged the landing; conditions read the names they
    // are written with, so the missing replacement leaves them whole.
    ASSERT_EQ(report.at("messages").size(), 2u) << report["messages"].dump(1);
    for (const json& group : report["messages"]) {
        EXPECT_EQ(group["primary"], true) << group.dump();
        EXPECT_FALSE(group.contains("error")) << group.dump();
    }
    EXPECT_EQ(report["messages"][0]["name"], "Wings level");
    EXPECT_EQ(report["messages"][1]["name"], "Gentle touchdown");

    simhost::Host::instance().reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
