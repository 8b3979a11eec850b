// A landing flown through the headless host with the real plug-in, the
// aircraft's profile stored in its file before the aircraft loads or
// downloaded from a TLS test server on 127.0.0.1 and adopted early on the
// approach: the ILS landing on XGAA 27R, from 5 NM out.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FixtureRunway.h"
#include "ShortIlsLanding.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "TlsTestServer.h"
#include "support/ClosedOnlineHost.h"
#include "support/RunHostUntil.h"
#include "tools/fly/FlightRun.h"
#include "tools/fly/SimFolder.h"

namespace gwtest {

// The profile the pilot keeps: automatic updates on, one group.
inline const char* const kStoredA320Profile = R"({
    "acf": {"icao": "A320", "author": "Glideward scenarios"},
    "autoUpdate": true,
    "requirementGroups": [{"name": "Stored", "requirements": [{"name": "Stored", "primaryCondition": "1"}]}]
})";

struct ProfileFlight {
    fly::RunResult result;
    std::string log;  // the plug-in's Log.txt
    std::vector<std::string> reports;  // the texts of the report files, oldest first
    // Whether the download was adopted, waited for once, early on the approach
    // (empty when the repository serves no profile, or the flight ended first).
    std::optional<bool> adopted;
};

// Runs after every frame with the flight's state and the plug-in.
using AfterFrame = std::function<void(const scenario::State&, simhost::Plugin&)>;

// Flies the landing with `stored` as the aircraft's profile file while the
// repository serves `downloaded`, when given, as the aircraft's profile.
inline ProfileFlight flyWithProfiles(const std::string& stored, const std::optional<std::string>& downloaded,
                                     const AfterFrame& afterFrame) {
    namespace fs = std::filesystem;
    TlsTestServer server(testCertificates().loopback);
    server.serve("/kelvo/glideward/main/plugin_version.json", {200, "{}"});
    if (downloaded) server.serve("/kelvo/glideward/main/aircraftConfigs/A320_by_Glide.gwcfg", {200, *downloaded});
    ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", testCertificates().trustedCaFile.c_str(), 1);
    char pattern[] = "/tmp/glideward-profile-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder.string());
    fs::create_directories(folder / "Output/preferences/Glideward/aircraftConfigs");
    writeFile(folder / "Output/preferences/Glideward/general.cfg", "{}");
    writeFile(folder / "Output/preferences/Glideward/aircraftConfigs/A320_by_Glide.gwcfg", stored);

    simhost::Host& host = simhost::Host::instance();
    ProfileFlight flight;
    fly::RunOptions options = shortIlsLanding(folder.string(), 5);
    options.pictures = false;
    options.afterFrame = [&](const scenario::State& s, simhost::Plugin& plugin) {
        if (afterFrame) afterFrame(s, plugin);
        if (!downloaded || flight.adopted || s.time < 5) return;
        // The network works in real time, the flight's frames do not wait.
        flight.adopted = runHostUntil(host, [&] { return host.logContains("processDownload: autosave=1,done=1"); },
                                      {0.2, std::chrono::milliseconds(5), std::chrono::seconds(60)});
    };
    flight.result = fly::runFlight(xgaa27R(), xgaa27RIls(), options);
    flight.log = readFile(folder / "Log.txt");
    gwtest::closeOnlineHost();
    ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
    for (const std::string& file : flight.result.reports) flight.reports.push_back(readFile(file));

    host.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return flight;
}

// Flies the landing while the repository serves `downloaded` as the
// aircraft's profile, the pilot's own (kStoredA320Profile) in its file.
inline ProfileFlight flyAdoptingDownload(const std::string& downloaded, const AfterFrame& afterFrame = {}) {
    return flyWithProfiles(kStoredA320Profile, downloaded, afterFrame);
}

// Flies the landing with `stored` as the aircraft's profile file; the
// repository serves no profile.
inline ProfileFlight flyWithStoredProfile(const std::string& stored, const AfterFrame& afterFrame = {}) {
    return flyWithProfiles(stored, std::nullopt, afterFrame);
}

}  // namespace gwtest
