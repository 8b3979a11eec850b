// A virtual airline's pilot lands through the headless host with the real
// plug-in, its repositories and report servers on a TLS test server on
// 127.0.0.1: the landing's report goes to the airline's server (and, as
// anonymous usage data, to the product's), and the airline's reply reaches
// the report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;
using gwtest::TlsTestServer;

namespace {

class UploadFlight : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        char pattern[] = "/tmp/glideward-upload-XXXXXX";
        folder = mkdtemp(pattern);
        fly::prepareFlightFolder(GW_FIXTURES_DIR "/sim", folder);
    }
    void TearDown() override {
        simhost::Host::instance().reset();
        gwtest::closeOnlineHost();
        ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A source's version document naming its report server on the test server.
    std::string versionDocument(const std::string& target) const {
        return R"({"va": {"report_server": {"enabled": true, "host": ")" + server.hostAndPort() +
               R"(", "target": ")" + target + R"("}}})";
    }

    // Lets the simulator run, in real time and a fifth of a second at a time,
    // until the plug-in's log holds the text `times` times (the network works
    // in real time, the flight's frames do not wait); false after a minute.
    static bool runUntilLogged(const std::string& text, int times = 1) {
        simhost::Host& host = simhost::Host::instance();
        auto count = [&] {
            int n = 0;
            for (const std::string& line : host.logLines()) n += line.find(text) != std::string::npos;
            return n;
        };
        return gwtest::runHostUntil(host, [&] { return count() >= times; },
                                    {0.2, std::chrono::milliseconds(5), std::chrono::seconds(60)});
    }

    TlsTestServer server{gwtest::testCertificates().loopback};
    fs::path folder;
};

}  // namespace

TEST_F(UploadFlight, AnAirlinePilotsLandingIsUploadedAndTheReplyReachesTheReport) {
    server.serve("/kelvo/glideward/main/plugin_version.json", {200, versionDocument("/usage")});
    server.serve("/air/line/main/plugin_version.json", {200, versionDocument("/air/line/reports")});
    server.serve("/usage/new", {200, "{}"});
    server.serve("/air/line/reports/new", {200, R"({"received": "OK"})"});
    fs::create_directories(folder / "Output/preferences/Glideward");
    writeFile(folder / "Output/preferences/Glideward/general.cfg", R"({"va": {"github": "air/line"}})");

    std::optional<bool> sourcesAnswered, replied;  // each waited for once
    fly::RunOptions options = gwtest::shortIlsLanding(folder.string(), 11);
    options.afterFrame = [&](const scenario::State& s, simhost::Plugin&) {
        // Both version documents, the first two requests, answered before the approach.
        if (!sourcesAnswered && s.time >= 5) sourcesAnswered = runUntilLogged("Stopping http thread", 2);
        // Once the recording ends, its analysis hands the landing over, the
        // uploads go out and the reply comes back. Waiting from the recording's
        // end, not the analysis's: an analysis may end after the last frame.
        if (!replied && simhost::Host::instance().logContains("Recording finished. Total: "))
            replied = runUntilLogged("Server reply stored in report ");
    };
    const fly::RunResult r = fly::runFlight(xgaa27R(), xgaa27RIls(), options);
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.offMainThreadCalls.empty());
    EXPECT_TRUE(r.faults.empty());
    EXPECT_EQ(sourcesAnswered, true);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(replied, true);

    // Both uploads carry the saved report file; the reply reached that report.
    const std::string file = readFile(r.reports[0]);
    const std::string id = fs::path(r.reports[0]).stem().string();
    std::vector<std::string> uploads;
    for (const TlsTestServer::Received& request : server.received()) {
        if (request.method != "POST") continue;
        uploads.push_back(request.target);
        EXPECT_EQ(request.body, file) << request.target;
    }
    EXPECT_EQ(uploads, (std::vector<std::string>{"/usage/new", "/air/line/reports/new"}));
    EXPECT_TRUE(simhost::Host::instance().logContains("Server reply stored in report " + id));
}
