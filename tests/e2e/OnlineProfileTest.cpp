// The real plug-in against a TLS server on 127.0.0.1 that stands in for the
// repository host: a new aircraft gets the profile the repository holds, and
// a server that fails the plug-in in any way leaves every stored file as it
// was, with a log line that says why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ClosedOnlineHost.h"
#include "support/HostileAnswers.h"
#include "support/RunHostUntil.h"
#include "PluginTestSupport.h"
#include "PublishedProfile.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "TlsTestServer.h"

namespace fs = std::filesystem;
using gwtest::TlsTestServer;
using Misbehaviour = TlsTestServer::Misbehaviour;

namespace {

const std::string kSettings = "Output/preferences/Glideward/general.cfg";
const std::string kProfile = "Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg";
const std::string kVersionTarget = "/kelvo/glideward/main/plugin_version.json";
const std::string kProfileTarget = gwtest::kOfficialProfileTarget;
const std::string kPublished = gwtest::kPublishedProfile;

class OnlineProfile : public PluginTest {
protected:
    // The plug-in asks `server` for the repository's files and trusts its CA;
    // `shortDeadline` makes an exchange give up after 2 s instead of 30 s.
    void useServer(const TlsTestServer& server, bool shortDeadline = false) {
        ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        if (shortDeadline) ::setenv("GLIDEWARD_HTTPS_DEADLINE_MS", "2000", 1);
    }
    void TearDown() override {
        PluginTest::TearDown();  // the plug-in and its worker are gone first
        gwtest::closeOnlineHost();
        for (const char* name : {"GLIDEWARD_EXTRA_CA_FILE", "GLIDEWARD_HTTPS_DEADLINE_MS"}) ::unsetenv(name);
    }
    // Lets the simulator run, a tenth of a second at a time, until the
    // condition holds (the network and the file writer work in real time);
    // false after a minute.
    template <typename Condition>
    bool runUntil(Condition condition) {
        return gwtest::runHostUntil(host, condition, {0.1, std::chrono::milliseconds(2), std::chrono::seconds(60)});
    }
    bool runUntilLogged(const std::string& text) {
        return runUntil([&] { return count(text) > 0; });
    }
};

}  // namespace

TEST_F(OnlineProfile, ANewAircraftGetsTheProfileTheRepositoryHoldsAppliedAndSaved) {
    TlsTestServer server(gwtest::testCertificates().loopback);
    server.serve(kVersionTarget, {200, "{}"});
    server.serve(kProfileTarget, {200, kPublished});
    useServer(server);
    fs::create_directories("Output/preferences/Glideward");
    writeFile(kSettings, "{}");  // not a first start; online mode on by default
    loadAircraft("B738", "Zibo");
    ASSERT_TRUE(loadEnabled().isEnabled());

    ASSERT_TRUE(runUntilLogged("processDownload: autosave=1,done=1,source=OFFICIAL"))
        << gwtest::dumpLines(messages());
    host.runFor(2.0);  // the main loop notices the profile changed in place
    // The download is saved on a writer thread of its own.
    const std::string saved = nlohmann::ordered_json::parse(kPublished).dump(4);
    EXPECT_TRUE(runUntil([&] { return readFile(kProfile) == saved; }));
    // The welcome window was shown for the new aircraft; its downloaded-profile
    // case reads the profile and the version information that now hold the download.
    EXPECT_TRUE(inOrder({"[DEBUG] Show welcome window(0,1)", "Downloading aircraft profile using "
                         "Default Setting", "processDownload: autosave=1,done=1,source=OFFICIAL",
                         "[DEBUG] AC autosave", "AircraftConfig changes detected. Updating menu."}));
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"AUTO", "Visual (500 ft)"}));

    for (const auto& request : server.received()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.version, 10u);
        ASSERT_FALSE(request.fields.empty());
        EXPECT_EQ(request.fields[0], std::make_pair(std::string("Host"), std::string("127.0.0.1")));
    }
    for (const char* failure : {"[ERROR] HTTP", "Could not process", "Could not parse", "[ERROR] Exception"})
        EXPECT_EQ(count(failure), 0) << failure;
}

// However this program is run (by CTest, by hand, in a debugger), a plug-in
// that no test points at a server of its own asks only this machine: its
// request for the version information goes to a closed port here and fails.
TEST_F(OnlineProfile, WithoutAServerOfATestsOwnThePluginAsksOnlyThisMachine) {
    fs::create_directories("Output/preferences/Glideward");
    writeFile(kSettings, "{}");  // online mode on by default
    ASSERT_TRUE(loadEnabled().isEnabled());

    const std::string exchange = "[DEBUG] Host: '";
    const std::string closedPort = "[DEBUG] Host: '127.0.0.1', Port '1',";
    ASSERT_TRUE(runUntil([&] { return count(exchange) > 0 && count("[ERROR] HTTP: ") > 0; }))
        << gwtest::dumpLines(messages());
    for (const std::string& message : messages()) {
        if (message.rfind(exchange, 0) != 0) continue;
        EXPECT_EQ(message.substr(0, closedPort.size()), closedPort) << message;
    }
}

namespace {

struct FailingServer {
    const char* name;
    bool atVersion;  // the version document misbehaves, else the profile
    TlsTestServer::Reply reply;
    const char* logLine;
    int identity = 0;  // 0 trusted, 1 another name, 2 untrusted CA
    bool stallBeforeHandshake = false;
};

void PrintTo(const FailingServer& c, std::ostream* out) { *out << c.name; }

const gwtest::ServerIdentity& identityOf(int which) {
    const auto& certificates = gwtest::testCertificates();
    return which == 1 ? certificates.wrongName : which == 2 ? certificates.untrusted
                                                            : certificates.loopback;
}

class AFailingServer : public OnlineProfile, public ::testing::WithParamInterface<FailingServer> {};

const FailingServer kFailingServers[] = {
    {"profile_not_found", false, {404, "404: Not Found"}, "[INFO] HTTPs error: 404: Not Found"},
    {"profile_server_error", false, {500, "Internal Server Error"},
     "[ERROR] Could not process aircraft config download: "},
    {"profile_empty", false, {200, ""}, "[ERROR] Could not process aircraft config download: "},
    {"profile_not_json", false, {200, "<html>moved</html>"},
     "[ERROR] Could not process aircraft config download: "},
    {"profile_wrong_shape", false,
     {200, R"({"acf": {"icao": "B738", "author": "Zibo"}, "speed": {"taxi": 4}, "replace_dref": [{"old": 1}]})"},
     "[ERROR] JSON exception in ("},
    {"profile_that_names_no_aircraft", false, {200, R"({"error": "rate limited"})"},
     "[ERROR] Could not process aircraft config download: the document is no aircraft profile"},
    {"profile_with_a_requirement_it_cannot_read", false,
     {200, R"({"acf": {"icao": "B738", "author": "Zibo"}, "requirementGroups": [{"requirements": [
         {"name": "Fine", "primaryCondition": "1"}, {"name": 5, "primaryCondition": "1"}]}]})"},
     "[ERROR] JSON exception in (void Requirement::from_json(const ordered_json&, bool))"},
    {"profile_of_many_keys", false, {200, gwtest::manyKeys(40000)},
     "[ERROR] Could not process aircraft config download: JSON object with more than 256 members"},
    {"profile_nested_too_deep", false, {200, std::string(5000, '[') + std::string(5000, ']')},
     "nested deeper than 64 levels"},
    {"profile_over_the_body_limit", false, {200, std::string(9 * 1024 * 1024, ' ')},
     "[ERROR] HTTP: read : body limit exceeded"},
    {"profile_stalls_mid_body", false, {200, kPublished, Misbehaviour::stallMidBody},
     "[ERROR] HTTP: read : The socket was closed due to a timeout"},
    {"profile_closed_without_notification", false, {200, kPublished, Misbehaviour::closeWithoutNotify},
     "[ERROR] HTTP: read : stream truncated"},
    {"version_not_json", true, {200, "OK"}, "[ERROR] Could not parse received string: "},
    {"version_wrong_shape", true, {200, R"({"va": {"report_server": {"enabled": "yes"}}})"},
     "[ERROR] JSON exception in (virtual bool OnlineInfoBase::from_json(const ordered_json&))"},
    {"version_of_many_keys", true, {200, gwtest::manyKeys(5000)},
     "[ERROR] Could not parse received string: JSON object with more than 64 members"},
    {"version_unsupported", true, {200, R"({"va": {"report_server": {"semver": {"max": "1.3.2"}}}})"},
     "[ERROR] This Glideward version is not supported."},
    {"certificate_for_another_name", true, {200, "{}"},
     "[ERROR] HTTP: handshake : certificate verify failed (IP address mismatch)", 1},
    {"certificate_of_an_untrusted_ca", true, {200, "{}"},
     "[ERROR] HTTP: handshake : certificate verify failed (unable to get local issuer certificate)",
     2},
    {"stall_before_the_handshake", true, {200, "{}"},
     "[ERROR] HTTP: handshake : The socket was closed due to a timeout", 0, true},
};

}  // namespace

TEST_P(AFailingServer, LeavesEveryStoredFileAsItWasWithALogLine) {
    const FailingServer& c = GetParam();
    TlsTestServer server(identityOf(c.identity), c.stallBeforeHandshake);
    server.serve(kVersionTarget, c.atVersion ? c.reply : TlsTestServer::Reply{200, "{}"});
    server.serve(kProfileTarget, c.atVersion ? TlsTestServer::Reply{200, kPublished} : c.reply);
    useServer(server, c.stallBeforeHandshake || c.reply.misbehaviour == Misbehaviour::stallMidBody);
    fs::create_directories("Output/preferences/Glideward/aircraftConfigs");
    const std::string settings = R"({"online_mode": true, "userID": "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f"})";
    const std::string profile = R"({"enabled": true, "acf": {"icao": "B738", "author": "Zibo"},
        "speed": {"taxi": 12}, "autoUpdate": true,
        "checkHeights": [{"name": "Mine", "height": 800}], "requirementGroups": []})";
    writeFile(kSettings, settings);
    writeFile(kProfile, profile);
    loadAircraft("B738", "Zibo");
    simhost::Plugin plugin = loadEnabled();

    ASSERT_TRUE(runUntilLogged(c.logLine)) << gwtest::dumpLines(messages());
    host.runFor(3.0);
    EXPECT_EQ(count("processDownload: autosave=1,done=1"), 0);
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"AUTO", "Mine (800 ft)"}));

    const auto before = std::chrono::steady_clock::now();
    plugin.disable();  // whatever the server still holds open, the simulator does not wait
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 5.0);
    EXPECT_EQ(readFile(kSettings), settings);
    EXPECT_EQ(readFile(kProfile), profile);
    int files = 0;
    for (const auto& entry : fs::directory_iterator("Output/preferences/Glideward/aircraftConfigs")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no copy aside, nothing new
}

INSTANTIATE_TEST_SUITE_P(Online, AFailingServer, ::testing::ValuesIn(kFailingServers),
                         [](const ::testing::TestParamInfo<FailingServer>& info) {
                             return std::string(info.param.name);
                         });
