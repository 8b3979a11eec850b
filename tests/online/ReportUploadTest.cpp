// Report uploads in the headless host against the TLS test server: the
// request as it reaches the server, what each reply (and each way a server
// can fail) makes of the report's upload state, the reply finding its report
// by identifier, and which uploads the end of an analysis files.
#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LogWatch.h"
#include "OnlineTestSupport.h"
#include "TestFiles.h"
#include "TlsTestServer.h"
#include "support/HostileAnswers.h"
#include "analysis/Recorder.h"
#include "analysis/Report.h"
#include "analysis/Tape.h"
#include "core/GeneralConfig.h"
#include "core/JsonText.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"

namespace fs = std::filesystem;
using gwtest::TlsTestServer;
using Misbehaviour = TlsTestServer::Misbehaviour;
using nlohmann::ordered_json;

namespace {

// Settings file that SetUp writes and every upload case compares afterwards, so an upload that
// rewrote the user's settings would fail the check further down.
const std::string kSettings = "Output/preferences/Glideward/general.cfg";
// The exact text written and later compared byte for byte: any rewrite of the file, even one that
// changes only whitespace, makes the comparison fail.
const std::string kSettingsText = "{\n    \"userID\": \"2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f\"\n}";
// Upload state a listed report holds while it waits for the airline's reply. The failure cases
// whose body arrives but cannot be read leave the report in this state.
const ordered_json kPending = {{"received", "pending"}};

// A landing at a named airport; complete (approach and rollout) unless asked otherwise.
Report landing(const std::string& airport, bool complete = true, bool goAround = false) {
    // A new random identifier on each call gives every report its own file name and its own list
    // entry, even when several share an airport. With complete false, app and rollout stay unset
    // (the analysis cases' "no rollout"), and goAround only takes effect on a complete landing.
    Report report;
    report.analysis.id = boost::uuids::random_generator()();
    report.analysis.apt.icao = "LSZH";
    report.analysis.apt.name = airport;
    if (complete) {
        report.analysis.app = Approach();
        report.analysis.rollout = Rollout();
        report.analysis.rollout->go_around = goAround;
    }
    return report;
}

// Path of the saved report: the reports folder, the identifier in text form and ".report". Tests
// read it to compare it with the uploaded body and to confirm that an upload left the file
// unchanged.
std::string fileOf(const Report& report) {
    return gw::kReportsFolder + boost::uuids::to_string(report.analysis.id) + ".report";
}

class ReportUpload : public RepositoryTest {
protected:
    // Creates the preferences folder and writes the known settings text there before each test, so
    // every test starts from the same settings that the cases compare against.
    void SetUp() override {
        RepositoryTest::SetUp();
        fs::create_directories("Output/preferences/Glideward");
        writeFile(kSettings, kSettingsText);
    }
    // Removes the deadline variable so that a case which shortened it cannot pass the 2 s deadline
    // on to the next test.
    void TearDown() override {
        ::unsetenv("GLIDEWARD_HTTPS_DEADLINE_MS");
        RepositoryTest::TearDown();
    }

    static Recorder* recorder() { return Recorder::Instance(); }
    // Takes reportsLock, like every other change to finishedReports in these tests, because the
    // queue's callbacks look up reports on the simulator thread.
    static void clearList() {
        std::lock_guard<std::mutex> lock(recorder()->reportsLock);
        recorder()->finishedReports.clear();
    }
    // Saves the report and lists it, as the end of an analysis does; gives its identifier.
    static boost::uuids::uuid list(Report report, std::optional<ordered_json> status = std::nullopt) {
        EXPECT_TRUE(report.save());
        report.serverStatus = std::move(status);
        std::lock_guard<std::mutex> lock(recorder()->reportsLock);
        recorder()->finishedReports.push_back(report);
        return report.analysis.id;
    }
    // Copies the report out of the recorder by identifier. An identifier that is not listed adds a
    // failure and returns a default-constructed Report.
    static Report listed(const boost::uuids::uuid& id) {
        Report copy;
        if (!recorder()->withReport(id, [&](const Report& report) { copy = report; })) ADD_FAILURE() << "not listed";
        return copy;
    }
    static std::optional<ordered_json> statusOf(const boost::uuids::uuid& id) { return listed(id).serverStatus; }
    // Sends from a copy of the listed report. Any reply must therefore find the listed entry by
    // its identifier, because the copy is gone once this returns.
    static void upload(const boost::uuids::uuid& id, const Report_server& server) {
        listed(id).sendToServer(server);
    }
    // The requests waiting in the queue: target and whether a reply is awaited.
    static std::vector<std::pair<std::string, bool>> queuedUploads() {
        std::vector<std::pair<std::string, bool>> uploads;
        for (const HTTPSendStruct& request : RequestQueueAccess::queued())
            uploads.emplace_back(request.host + ":" + request.port + request.target,
                                 static_cast<bool>(request.callback));
        return uploads;
    }
    // Request bodies in queue order, compared with the report file's text.
    static std::vector<std::string> queuedBodies() {
        std::vector<std::string> bodies;
        for (const HTTPSendStruct& request : RequestQueueAccess::queued()) bodies.push_back(request.body);
        return bodies;
    }
    // enabled defaults to true. Passing false builds the disabled server whose upload must file
    // nothing.
    static Report_server serverAt(const std::string& host, const std::string& target, OnlineSource source,
                                  bool enabled = true) {
        Report_server server;
        server.enabled = enabled;
        server.host = host;
        server.target = target;
        server.source = source;
        return server;
    }
    // A virtual-airline report server on the fixture's own test server, with the given target.
    Report_server airlineServer(const std::string& target) const {
        return serverAt(server.hostAndPort(), target, VIRTUALAIRLINE);
    }
};

}  // namespace

TEST_F(ReportUpload, AnUploadPostsTheReportFileToTheServersTargetPlusNew) {
    // Each kind of source with its target and whether its upload should carry a callback. Of the
    // three, only VIRTUALAIRLINE does.
    const struct {
        OnlineSource source;
        const char* target;
        bool awaitsReply;
    } sources[] = {{OFFICIAL, "/official", false}, {UNDEFINED, "/other", false}, {VIRTUALAIRLINE, "/va/api", true}};
    std::vector<boost::uuids::uuid> ids;
    for (const auto& s : sources) {
        // Each target plus "/new" gets a valid reply, so the only reason the non-airline reports
        // keep kPending is that their reply is never read.
        server.serve(std::string(s.target) + "/new", {200, R"({"received":"OK"})"});
        ids.push_back(list(landing("Zürich Kloten"), kPending));
        upload(ids.back(), serverAt(server.hostAndPort(), s.target, s.source));
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {server.hostAndPort() + "/official/new", false},
        {server.hostAndPort() + "/other/new", false},
        {server.hostAndPort() + "/va/api/new", true}};
    // The queue has not been started yet, so all three requests are still waiting, in the order
    // they were filed.
    EXPECT_EQ(queuedUploads(), expected);

    // Starting the queue only now means that all three requests go out after the checks above.
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    const std::vector<TlsTestServer::Received> received = server.received();
    // Requests arrive in filing order, so received[i] belongs to sources[i] and ids[i].
    ASSERT_EQ(received.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sources[i].target);
        const std::string file = readFile(fileOf(listed(ids[i])));
        EXPECT_EQ(received[i].method, "POST");
        // Beast encodes the HTTP version as major times ten plus minor, so 10 is HTTP/1.0.
        EXPECT_EQ(received[i].version, 10u);
        EXPECT_EQ(received[i].target, std::string(sources[i].target) + "/new");
        const std::vector<std::pair<std::string, std::string>> fields = {
            {"Host", "127.0.0.1"},
            {"User-Agent", "Boost.Beast/277"},
            {"Content-Type", "application/json"},
            {"Content-Length", std::to_string(file.size())}};
        // The vector comparison checks order as well as content: exactly these four fields, in
        // this order, and no others.
        EXPECT_EQ(received[i].fields, fields);
        // The report file's own text: indented by 4 blanks, UTF-8 as it is, the hash last.
        EXPECT_EQ(received[i].body, file);
        // The airport's non-ASCII name must appear as raw UTF-8, not as escapes, for this search
        // to find it.
        EXPECT_NE(received[i].body.find("\"name\": \"Zürich Kloten\""), std::string::npos);
        // Only the airline's reply comes back to the report.
        const ordered_json expectedState = sources[i].awaitsReply ? ordered_json{{"received", "OK"}} : kPending;
        EXPECT_EQ(statusOf(ids[i]), expectedState);
    }
}

TEST_F(ReportUpload, EachReplyOrFailureOfTheServerGivesTheReportItsUploadState) {
    const auto& certificates = gwtest::testCertificates();
    // State given when no reply content reaches the report at all: an HTTP error status, a failed
    // read or a failed handshake.
    const ordered_json failed = {
        {"received", "ERROR"}, {"reason", "No return content\nSee Plugins->Glideward->Debug->LOG for details."}};
    // This and the two texts below are matched with contains, so a leading part of the log line is
    // enough.
    const std::string shape = "[ERROR] processServerResponse: the reply is not an object with \"received\"";
    const std::string parseError = "[ERROR] processServerResponse: [json.exception.parse_error.101]";
    const std::string noReply = "[ERROR] processServerResponse: No return content";
    struct Case {
        const char* name;
        const gwtest::ServerIdentity& identity;
        bool stallBeforeHandshake;
        TlsTestServer::Reply reply;
        ordered_json state;  // the report's upload state afterwards
        std::vector<std::string> logLines;
        bool shortDeadline;  // the exchange waits out a deadline of 2 s
    };
    // The cases give three outcomes. A readable reply becomes the state whatever the HTTP status
    // (500 included). A body that arrives but cannot be read, or is too large, leaves kPending. A
    // 404 or any transport failure gives failed. The 5 MB case logs the size of the whole reply,
    // which is more than the reason's 5 MiB.
    const Case cases[] = {
        {"accepted", certificates.loopback, false, {200, R"({"received":"OK"})"}, {{"received", "OK"}}, {}, false},
        {"refused with a reason", certificates.loopback, false,
         {200, R"({"received": "rejected", "reason": "Already received"})"},
         {{"received", "rejected"}, {"reason", "Already received"}}, {}, false},
        {"a reply with status 500 still counts", certificates.loopback, false,
         {500, R"({"received": "rejected", "reason": "database down"})"},
         {{"received", "rejected"}, {"reason", "database down"}}, {}, false},
        {"closed without close_notify after the whole reply", certificates.loopback, false,
         {200, R"({"received":"OK"})", Misbehaviour::closeAfterReplyWithoutNotify}, {{"received", "OK"}},
         {"[DEBUG] Stream truncated"}, false},
        {"not JSON", certificates.loopback, false, {200, "OK"}, kPending, {parseError}, false},
        {"an empty body", certificates.loopback, false, {200, ""}, kPending, {parseError}, false},
        {"JSON of the wrong shape", certificates.loopback, false, {200, R"({"received": true})"}, kPending,
         {shape}, false},
        {"a reason that is no text", certificates.loopback, false,
         {200, R"({"received": "rejected", "reason": ["no"]})"}, kPending, {shape}, false},
        {"nested too deep", certificates.loopback, false,
         {200, std::string(5000, '[') + std::string(5000, ']')}, kPending,
         {"[ERROR] processServerResponse: "}, false},
        // A report keeps only what a pilot can read: longer texts, and larger
        // replies, are refused like a reply of the wrong shape.
        {"a reason of 5 MB", certificates.loopback, false,
         {200, gwtest::withLongText(R"({"received": "rejected", "reason": )", 5 * 1024 * 1024, "}")}, kPending,
         {"[ERROR] processServerResponse: an answer of 5242918 bytes, more than the 16384 bytes it may have"},
         false},
        {"a reason longer than 4 KiB", certificates.loopback, false,
         {200, gwtest::withLongText(R"({"received": "rejected", "reason": )", 5000, "}")}, kPending,
         {"[ERROR] processServerResponse: JSON text longer than 4096 bytes"}, false},
        {"404", certificates.loopback, false, {404, "404: Not Found"}, failed,
         {"[INFO] HTTPs error: 404: Not Found", noReply}, false},
        {"a body over the parser's limit", certificates.loopback, false,
         {200, std::string(9 * 1024 * 1024, 'x')}, failed, {"[ERROR] HTTP: read : body limit exceeded", noReply},
         false},
        {"closed without close_notify inside a body without length", certificates.loopback, false,
         {200, R"({"received":)", Misbehaviour::closeWithoutNotify}, failed,
         {"[ERROR] HTTP: read : stream truncated", noReply}, false},
        {"stalled in the middle of the body", certificates.loopback, false,
         {200, R"({"received": "OK", "reason": ")" + std::string(4000, 'y') + "\"}", Misbehaviour::stallMidBody},
         failed, {"[ERROR] HTTP: read : The socket was closed due to a timeout", noReply}, true},
        {"stalled before the handshake", certificates.loopback, true, {200, R"({"received":"OK"})"}, failed,
         {"[ERROR] HTTP: handshake : The socket was closed due to a timeout", noReply}, true},
        {"a certificate from an untrusted CA", certificates.untrusted, false, {200, R"({"received":"OK"})"},
         failed, {"[ERROR] HTTP: handshake : certificate verify failed (unable to get local issuer", noReply},
         false},
        {"a certificate for another name", certificates.wrongName, false, {200, R"({"received":"OK"})"}, failed,
         {"[ERROR] HTTP: handshake : certificate verify failed (IP address mismatch)", noReply}, false},
    };
    // Another report, listed before the uploaded one, which no reply may touch.
    const boost::uuids::uuid other = list(landing("Other"), kPending);
    // The other report's file is read once, so every case can check that it stays byte for byte
    // the same.
    const std::string otherFile = readFile(fileOf(listed(other)));
    // The queue is started once for all cases. Each case waits until the queue is empty before the
    // next one files its upload.
    queue()->start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set or cleared on every case, so only the stall cases run under the 2 s deadline.
        // Without it, those cases would have to wait out the default deadline.
        if (c.shortDeadline)
            ::setenv("GLIDEWARD_HTTPS_DEADLINE_MS", "2000", 1);
        else
            ::unsetenv("GLIDEWARD_HTTPS_DEADLINE_MS");
        // A new server for each case, presenting that case's certificate identity. With
        // stallBeforeHandshake set it holds the connection without completing TLS.
        TlsTestServer misbehaving(c.identity, c.stallBeforeHandshake);
        misbehaving.serve("/reports/new", c.reply);
        // Listed after the other report, so a reply applied by position instead of identifier
        // would hit the wrong entry.
        const boost::uuids::uuid id = list(landing("Zürich"), kPending);
        const std::string file = readFile(fileOf(listed(id)));
        // Started after the report is listed and read, so the watch holds only this upload's log
        // lines.
        LogWatch log;
        const auto began = std::chrono::steady_clock::now();
        upload(id, serverAt(misbehaving.hostAndPort(), "/reports", VIRTUALAIRLINE));
        ASSERT_TRUE(runUntil([&] { return queued() == 0; }, 60.0)) << log.dump();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

        EXPECT_EQ(statusOf(id), c.state);
        for (const std::string& line : c.logLines) EXPECT_TRUE(log.contains(line)) << line << log.dump();
        // Cases with no expected lines, or whose first line is a DEBUG note (truncation after a
        // whole reply), must log no ERROR at all.
        if (c.logLines.empty() || c.logLines[0].rfind("[DEBUG]", 0) == 0) {
            EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        }
        if (c.shortDeadline) {
            EXPECT_LT(seconds, 2.0 + 5.0);  // the deadline, and slack for a slow build
        }
        // Nothing stored changed.
        EXPECT_EQ(readFile(fileOf(listed(id))), file);
        // The upload must not have written the user's settings.
        EXPECT_EQ(readFile(kSettings), kSettingsText);
        // The other report, listed ahead of this one, keeps its pending state after every reply.
        EXPECT_EQ(statusOf(other), kPending);
        EXPECT_EQ(readFile(fileOf(listed(other))), otherFile);
    }
}

TEST_F(ReportUpload, ADisabledServerFilesNothingAndTheStateStaysPending) {
    const boost::uuids::uuid id = list(landing("Zürich"), kPending);
    // Read before the attempt: if the id is unchanged afterwards, the disabled server never took a
    // request id.
    const int nextId = RequestQueueAccess::nextId();
    LogWatch log;
    upload(id, serverAt(server.hostAndPort(), "/reports", VIRTUALAIRLINE, false));
    // Exactly one log line, the refusal checked below.
    EXPECT_EQ(log.lines().size(), 1u) << log.dump();
    EXPECT_TRUE(log.contains("[ERROR] Could not send. ReportServer DISABLED")) << log.dump();
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(RequestQueueAccess::nextId(), nextId);
    EXPECT_EQ(statusOf(id), kPending);
}

TEST_F(ReportUpload, TheReplyFindsItsReportByIdentifierAndIsDroppedOnceNoneIsListed) {
    server.serve("/reports/new", {200, R"({"received":"OK"})"});
    const boost::uuids::uuid first = list(landing("First"), kPending);
    const boost::uuids::uuid uploaded = list(landing("Uploaded"), kPending);
    // Filed before the queue starts, so the reply can only arrive after the list has been changed
    // below.
    upload(uploaded, airlineServer("/reports"));
    // The list changes before the reply comes: an older report is listed in
    // front of it, a newer one behind it.
    const Report older = landing("Older");
    // Listed with no upload state, so it must still have none after the reply.
    const boost::uuids::uuid newer = list(landing("Newer"));
    {
        std::lock_guard<std::mutex> lock(recorder()->reportsLock);
        // Inserting at the front moves every listed report back by one, so a reply that looked its
        // report up by position would land on the wrong one.
        recorder()->finishedReports.insert(recorder()->finishedReports.begin(), older);
    }
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    EXPECT_EQ(statusOf(uploaded), (ordered_json{{"received", "OK"}}));
    EXPECT_EQ(statusOf(first), kPending);
    // Inserted directly with no status, and never uploaded, so it must still have none.
    EXPECT_EQ(statusOf(older.analysis.id), std::nullopt);
    EXPECT_EQ(statusOf(newer), std::nullopt);

    // The list is emptied (every report hidden) while the next upload runs.
    upload(uploaded, airlineServer("/reports"));
    clearList();
    LogWatch log;
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    EXPECT_TRUE(log.contains("[DEBUG] Server reply for report " + boost::uuids::to_string(uploaded) +
                             " dropped: the report is no longer listed"))
        << log.dump();
    // The dropped reply did not bring the report back into the list.
    EXPECT_EQ(recorder()->reportCount(), 0u);
}

namespace {

// The product's and the airline's sources online (or not), each with its
// report server on the test server.
class AnalysisUploads : public ReportUpload {
protected:
    // Feeds each source version info that points its report server at the test server, with target
    // "/official" for the product and "/va" for the airline. forgetRequests then runs, so only the
    // uploads filed by the handover are checked. A failed ASSERT here leaves only this helper.
    void sourcesOnline(bool official, bool airline, bool airlineServerEnabled = true) {
        const std::string host = server.hostAndPort();
        if (official) {
            ASSERT_TRUE(OnlineInfo::Instance()->processDownloadedVersionInfo(
                R"({"va": {"report_server": {"host": ")" + host + R"(", "target": "/official"}}})"));
        }
        if (airline) {
            // The airline is configured before its version info is processed.
            GeneralConfig::Instance()->set_va_github("air/line");
            ASSERT_TRUE(VAInfo::Instance()->processDownloadedVersionInfo(
                R"({"va": {"report_server": {"enabled": )" + std::string(airlineServerEnabled ? "true" : "false") +
                R"(, "host": ")" + host + R"(", "target": "/va"}}})"));
        }
        forgetRequests();
    }
    // Hands the report over as an analysis thread does at its end.
    static void handOver(Report report, bool anonymousUsageData) {
        Tape tape;
        tape.handOver.anonymousUsageData = anonymousUsageData;
        tape.report = std::move(report);
        std::thread analysis([&] { tape.postProcessReport(tape.report); });
        analysis.join();
    }
};

}  // namespace

TEST_F(AnalysisUploads, TheEndOfAnAnalysisFilesTheUploadsThatApply) {
    struct Case {
        const char* name;
        bool anonymousUsageData, officialOnline, airlineOnline, complete, goAround;
        bool toOfficial, toAirline;
    };
    // Read down the table: the product's upload needs anonymous usage data and the product's
    // source online. The airline's upload needs the airline online and a complete landing without
    // a go-around.
    const Case cases[] = {
        {"both", true, true, true, true, false, true, true},
        {"no anonymous usage data", false, true, true, true, false, false, true},
        {"the product's source offline", true, false, true, true, false, false, true},
        {"the airline offline", true, true, false, true, false, true, false},
        {"no rollout", true, true, true, false, false, true, false},
        {"a go-around", true, true, true, true, true, true, false},
        {"nothing online", true, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Components are reset for each case, so one case's online state and list do not carry
        // over into the next.
        gwtest::resetComponents();
        sourcesOnline(c.officialOnline, c.airlineOnline);
        Report report = landing("Zürich", c.complete, c.goAround);
        const boost::uuids::uuid id = report.analysis.id;
        LogWatch log;
        handOver(report, c.anonymousUsageData);

        std::vector<std::pair<std::string, bool>> expected;
        if (c.toOfficial) expected.emplace_back(server.hostAndPort() + "/official/new", false);
        if (c.toAirline) expected.emplace_back(server.hostAndPort() + "/va/new", true);
        EXPECT_EQ(queuedUploads(), expected);
        // Each upload carries the report file's text, built once for both.
        for (const std::string& body : queuedBodies()) EXPECT_EQ(body, report.fileText());
        // Only the airline's upload waits for its reply.
        EXPECT_EQ(statusOf(id), c.toAirline ? std::optional<ordered_json>(kPending) : std::nullopt);
        EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        forgetRequests();
    }
}

TEST_F(AnalysisUploads, AnAirlineServerThatIsDisabledLeavesTheReportPending) {
    sourcesOnline(false, true, false);
    Report report = landing("Zürich");
    const boost::uuids::uuid id = report.analysis.id;
    LogWatch log;
    handOver(report, true);
    // The disabled airline server files nothing, yet the report keeps the pending state it was
    // given before the send was attempted.
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(log.contains("[ERROR] Could not send. ReportServer DISABLED")) << log.dump();
    EXPECT_EQ(statusOf(id), kPending);
}

// Analyses end on their own threads while the simulator thread delivers the
// replies of earlier uploads: every reply reaches its own report.
TEST_F(AnalysisUploads, RepliesReachTheirReportsWhileAnalysesHandOverMore) {
    server.serve("/va/new", {200, R"({"received":"OK"})"});
    sourcesOnline(false, true);
    queue()->start();
    std::vector<boost::uuids::uuid> ids;
    std::vector<std::thread> analyses;
    std::vector<Report> reports;
    // Reports and their identifiers are fixed before any thread starts, so the checks do not
    // depend on thread timing.
    for (int i = 0; i < 4; ++i) reports.push_back(landing("Airport " + std::to_string(i)));
    for (const Report& report : reports) ids.push_back(report.analysis.id);
    for (const Report& report : reports) {
        // Each thread gets its own copy of the report, so the threads never share the reports
        // vector while they run.
        analyses.emplace_back([report] {
            Tape tape;
            tape.report = report;
            tape.postProcessReport(tape.report);
        });
        // Thirty frames between handovers let replies to earlier uploads arrive on the simulator
        // thread while later analyses are still handing over.
        host().runFrames(30);
    }
    // Waits until the server has seen all four uploads and the queue is empty, so the last reply
    // has been delivered.
    ASSERT_TRUE(runUntil([&] { return server.count("/va/new") == 4 && queued() == 0; }, 60.0));
    for (std::thread& analysis : analyses) analysis.join();
    for (const boost::uuids::uuid& id : ids) EXPECT_EQ(statusOf(id), (ordered_json{{"received", "OK"}}));
}
