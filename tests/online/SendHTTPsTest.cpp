// One HTTPS exchange against a real TLS server on 127.0.0.1: the request as it
// arrives, what becomes the result, and every way a server can fail the
// client, each with its log line and within the phase deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include <arpa/inet.h>

#include "LogWatch.h"
#include "ScopedEnvironment.h"
#include "StalledLookup.h"
#include "TestFiles.h"
#include "navdata/TempFolder.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "online/NameLookup.h"
#include "online/SendHTTPs.h"

using gwtest::TlsTestServer;
using Misbehaviour = TlsTestServer::Misbehaviour;
using Fields = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::steady_clock;

namespace {

// Every test takes its server identities and CA files from this one shared set, so the loopback
// certificate and the default trusted CA file belong together.
const gwtest::TestCertificates& certificates() { return gwtest::testCertificates(); }

// What one exchange leaves behind: the body handed over as the result, or none, and the wall-clock
// seconds it took, which the deadline rows compare against.
struct Exchange {
    std::optional<std::string> result;
    double seconds = 0;
};

Exchange exchange(const std::string& port, HTTPMethod verb, const std::string& target,
                  const std::string& body = "",
                  std::chrono::milliseconds deadline = std::chrono::seconds(10),
                  const std::string& caFile = certificates().trustedCaFile,
                  HTTPCancel* cancel = nullptr) {
    Exchange done;
    // SendHTTPs fills done.result, the member passed here, with the answer or leaves it empty.
    HTTPContent content{"127.0.0.1", port, verb, target, body, done.result, caFile, deadline,
                        cancel};
    // The clock brackets only the construction of SendHTTPs, which carries out the whole exchange
    // before it returns, so seconds covers lookup, connect, handshake, request and reply together.
    const auto start = Clock::now();
    SendHTTPs run(content);
    done.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return done;
}

}  // namespace

// The server records each request as it arrived, so the test sees the exact method, target,
// version and header order the client produced.
TEST(SendHTTPs, SendsAnHttp10RequestWithTheHeaderFieldsInOrder) {
    struct Case {
        const char* name;
        HTTPMethod verb;
        std::string body;
        const char* method;
        Fields fields;
    };
    const Case cases[] = {
        {"GET without body", HTTPMethod::get, "", "GET",
         {{"Host", "127.0.0.1"}, {"User-Agent", "Boost.Beast/277"}}},
        {"POST without body: no Content-Type, no Content-Length", HTTPMethod::post, "", "POST",
         {{"Host", "127.0.0.1"}, {"User-Agent", "Boost.Beast/277"}}},
        {"POST with body", HTTPMethod::post, R"({"a":"\u00e4"})", "POST",
         {{"Host", "127.0.0.1"},
          {"User-Agent", "Boost.Beast/277"},
          {"Content-Type", "application/json"},
          {"Content-Length", "14"}}},
        {"GET with body", HTTPMethod::get, "{}", "GET",
         {{"Host", "127.0.0.1"},
          {"User-Agent", "Boost.Beast/277"},
          {"Content-Type", "application/json"},
          {"Content-Length", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestServer server(certificates().loopback);
        // The target carries a percent-escape, and the target check below requires it to reach the
        // server unchanged.
        server.serve("/a/b%20c", {200, "fine"});
        EXPECT_EQ(exchange(server.port(), c.verb, "/a/b%20c", c.body).result, "fine");
        const auto received = server.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, c.method);
        EXPECT_EQ(received[0].target, "/a/b%20c");
        // 10 stands for HTTP/1.0.
        EXPECT_EQ(received[0].version, 10u);
        EXPECT_EQ(received[0].fields, c.fields);
        EXPECT_EQ(received[0].body, c.body);
    }
}

TEST(SendHTTPs, TheBodyIsTheResultWhateverTheStatusUnlessItSaysNotFound) {
    struct Case {
        const char* name;
        TlsTestServer::Reply reply;
        std::optional<std::string> result;
        const char* logLine;  // nullptr: none expected
    };
    // Only the text 404: Not Found turns a body into no result, wherever it stands, even inside a
    // 200 reply. A 500 body or an empty body is still a result. A close without TLS close
    // notification after the full reply keeps the body and logs only at DEBUG.
    const Case cases[] = {
        {"document", {200, R"({"x": 1})"}, R"({"x": 1})", nullptr},
        {"server error with a body", {500, "Internal trouble"}, "Internal trouble", nullptr},
        {"empty body: a present, empty text", {200, ""}, "", nullptr},
        {"not found", {404, "404: Not Found"}, std::nullopt, "[INFO] HTTPs error: 404: Not Found"},
        {"not found inside a 200 body", {200, "sorry, 404: Not Found here"}, std::nullopt,
         "[INFO] HTTPs error: sorry, 404: Not Found here"},
        {"close without notification after the whole reply",
         {200, "whole", Misbehaviour::closeAfterReplyWithoutNotify},
         "whole",
         "[DEBUG] Stream truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestServer server(certificates().loopback);
        server.serve("/doc", c.reply);
        LogWatch log;
        EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/doc").result, c.result);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        }
        // None of these rows is a failure, so no ERROR line may appear, not even for the truncated
        // stream.
        EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        // Each exchange logs its host, port and target at DEBUG, whatever its outcome.
        EXPECT_TRUE(log.contains("[DEBUG] Host: '127.0.0.1', Port '" + server.port() +
                                 "', Target '/doc';"));
    }
}

TEST(SendHTTPs, AServerThatFailsTheClientGivesNoResultALogLineAndKeepsTheDeadline) {
    // The stalls wait out a short deadline; the other rows have time for
    // their transfer even in a slow sanitizer build on a busy machine.
    const auto stall = std::chrono::milliseconds(2000);
    const auto ample = std::chrono::milliseconds(30000);
    // Nine mebibytes is more than the client's parser accepts as a body, both when the reply gives
    // its length and when the body ends with the connection.
    const std::string big(9 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        const gwtest::ServerIdentity& identity;
        bool stallBeforeHandshake;
        TlsTestServer::Reply reply;
        const char* logLine;
        std::string caFile;
        std::chrono::milliseconds deadline;
    };
    const std::string trusted = certificates().trustedCaFile;
    // Each row fails one phase. The stalls time out in the handshake or the read within the short
    // deadline, the truncation and size rows fail the read, and the certificate rows fail the
    // handshake. The last row passes an empty CA file, so the test CA is not among those trusted.
    const Case cases[] = {
        {"stall before the handshake", certificates().loopback, true, {200, "x"},
         "[ERROR] HTTP: handshake : The socket was closed due to a timeout", trusted, stall},
        {"stall in the middle of the body", certificates().loopback, false,
         {200, std::string(4000, 'y'), Misbehaviour::stallMidBody},
         "[ERROR] HTTP: read : The socket was closed due to a timeout", trusted, stall},
        {"close without notification inside a body without length", certificates().loopback,
         false, {200, "cut here", Misbehaviour::closeWithoutNotify},
         "[ERROR] HTTP: read : stream truncated", trusted, ample},
        {"body over the parser's limit", certificates().loopback, false, {200, big},
         "[ERROR] HTTP: read : body limit exceeded", trusted, ample},
        {"body over the limit, delimited by the end of the connection", certificates().loopback,
         false, {200, big, Misbehaviour::closeWithoutNotify},
         "[ERROR] HTTP: read : body limit exceeded", trusted, ample},
        {"certificate from an untrusted CA", certificates().untrusted, false, {200, "x"},
         "[ERROR] HTTP: handshake : certificate verify failed (unable to get local issuer "
         "certificate)",
         trusted, ample},
        {"certificate for another name", certificates().wrongName, false, {200, "x"},
         "[ERROR] HTTP: handshake : certificate verify failed (IP address mismatch)", trusted,
         ample},
        {"the test CA is not trusted without being named", certificates().loopback, false,
         {200, "x"}, "[ERROR] HTTP: handshake : certificate verify failed", "", ample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // stallBeforeHandshake asks the server to hold the connection before the TLS handshake,
        // which the first row needs.
        TlsTestServer server(c.identity, c.stallBeforeHandshake);
        server.serve("/doc", c.reply);
        LogWatch log;
        const Exchange done =
            exchange(server.port(), HTTPMethod::get, "/doc", "", c.deadline, c.caFile);
        // No row may leave a partial body as a result.
        EXPECT_FALSE(done.result.has_value());
        EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        // Only the stall rows are timed. They must end near their two-second deadline, well before
        // the 30 seconds the other rows allow.
        if (c.deadline == stall) {
            EXPECT_LT(done.seconds, 2.0 + 5.0);  // the deadline, and slack for a slow build
        }
    }
}

TEST(SendHTTPs, AClosedPortFailsTheConnection) {
    std::string port;
    {
        // The server is built and destroyed only to obtain a port that was just listening and now
        // has nobody accepting on it.
        TlsTestServer gone(certificates().loopback);
        port = gone.port();
    }
    LogWatch log;
    EXPECT_EQ(exchange(port, HTTPMethod::get, "/doc").result, std::nullopt);
    // A refused connection fails at connect, before any TLS step.
    EXPECT_TRUE(log.contains("[ERROR] HTTP: connect : Connection refused")) << log.dump();
}

TEST(SendHTTPs, ACancelEndsAStalledExchangeAtOnceAndRefusesTheNextUntilReset) {
    TlsTestServer server(certificates().loopback);
    server.serve("/slow", {200, std::string(1000, 'z'), Misbehaviour::stallMidBody});
    HTTPCancel cancel;
    // The cancel waits until the server has counted the request, so it lands while the body is
    // stalled, not before the connection is made.
    std::thread stopper([&] {
        while (server.count("/slow") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.cancel();
    });
    LogWatch log;
    const Exchange stopped =
        exchange(server.port(), HTTPMethod::get, "/slow", "", std::chrono::seconds(30),
                 certificates().trustedCaFile, &cancel);
    stopper.join();
    EXPECT_EQ(stopped.result, std::nullopt);
    EXPECT_LT(stopped.seconds, 10.0);  // not the 30 s deadline
    EXPECT_TRUE(log.contains("[INFO] HTTP: exchange with 127.0.0.1 stopped: the request queue stops"))
        << log.dump();

    // The cancel stays set after the stopped exchange. The next exchange with the same cancel ends
    // without a result and never reaches the server, as the zero count shows, until reset clears
    // it.
    server.serve("/fast", {200, "quick"});
    EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/fast", "", std::chrono::seconds(10),
                       certificates().trustedCaFile, &cancel)
                  .result,
              std::nullopt);
    EXPECT_EQ(server.count("/fast"), 0);
    cancel.reset();
    EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/fast", "", std::chrono::seconds(10),
                       certificates().trustedCaFile, &cancel)
                  .result,
              "quick");
}

TEST(SendHTTPs, AMissingExtraCaFileIsTheTlsLibrarysError) {
    std::optional<std::string> result;
    // The named CA file does not exist, so building the exchange throws before anything reaches
    // port 1, and the result stays empty.
    HTTPContent content{"127.0.0.1", "1", HTTPMethod::get, "/", "", result, "/nonexistent/ca.pem"};
    EXPECT_THROW(SendHTTPs run(content), std::exception);
    EXPECT_EQ(result, std::nullopt);
}

namespace {
// The name the TLS library looks a certificate up by in a hashed folder.
std::string hashedName(const std::string& pem) {
    // The PEM text is read from memory. OpenSSL's hashed folders name a certificate by its
    // subject-name hash, written as eight hex digits with the suffix .0.
    BIO* text = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = PEM_read_bio_X509(text, nullptr, nullptr, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate));
    X509_free(certificate);
    BIO_free(text);
    return name;
}
}  // namespace

// The certificates the machine trusts are found where its distribution keeps
// them; on a machine without any, the log says so and no server is trusted.
TEST(SendHTTPs, TrustsTheCertificatesWhereTheMachineKeepsThem) {
    // SSL_CERT_FILE and SSL_CERT_DIR are cleared so that OpenSSL's environment overrides cannot
    // point past the machine folder under test.
    const WithoutEnvironment overrides({"SSL_CERT_FILE", "SSL_CERT_DIR"});
    const std::string ca = readFile(certificates().trustedCaFile);
    struct Case {
        const char* machine;
        std::string file;  // where the test CA lies; empty: nowhere
        std::optional<std::string> result;
        const char* logLine;
    };
    // Each row puts the test CA in one place where a distribution keeps its bundle, below a fresh
    // folder used as the machine root; the last row puts it nowhere.
    const Case cases[] = {
        {"Fedora", "etc/pki/tls/certs/ca-bundle.crt", "fine", nullptr},
        {"openSUSE", "etc/ssl/ca-bundle.pem", "fine", nullptr},
        {"a hashed folder only", "etc/ssl/certs/" + hashedName(ca), "fine", nullptr},
        {"none", "", std::nullopt, "[ERROR] HTTP: no trusted certificates found on this machine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        TempFolder machine;
        if (!c.file.empty()) machine.write(c.file, ca);
        TlsTestServer server(certificates().loopback);
        server.serve("/doc", {200, "fine"});
        LogWatch log;
        std::optional<std::string> result;
        // An empty CA file leaves only the machine's store to trust the server.
        HTTPContent content{"127.0.0.1", server.port(), HTTPMethod::get, "/doc", "", result, "",
                            std::chrono::seconds(10)};
        // trustStoreRoot makes the client look for the machine paths below the temporary folder
        // instead of the real root.
        content.trustStoreRoot = machine.path().string();
        SendHTTPs run(content);
        EXPECT_EQ(result, c.result);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
            // With nothing trusted the client still connects and then fails the handshake, so both
            // lines appear.
            EXPECT_TRUE(log.contains("[ERROR] HTTP: handshake : certificate verify failed")) << log.dump();
        }
    }
}

// A name server that does not answer holds no exchange beyond its deadline,
// and no stop at all: the exchange walks away from the lookup, which ends
// without it (the stand-in lookup here never answers before the test lets it).
TEST(SendHTTPs, AStalledLookupEndsAtTheDeadlineAndAtACancelWithoutWaitingForIt) {
    TlsTestServer server(certificates().loopback);
    server.serve("/doc", {200, "fine"});
    // For the scope of stalled, every lookup an exchange starts hangs until release is called.
    gwtest::ScopedStalledLookup stalled;
    {
        LogWatch log;
        // 300 ms is the whole deadline. The exchange must return while the lookup has still not
        // answered, leaving that lookup abandoned rather than waited for.
        EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/doc", "", std::chrono::milliseconds(300)).result,
                  std::nullopt);
        EXPECT_FALSE(stalled.lookups().isReleased()) << "the exchange did not wait for the lookup";
        EXPECT_EQ(stalled.lookups().abandoned(), 1);
        EXPECT_TRUE(log.contains("[ERROR] HTTP: resolve : Connection timed out")) << log.dump();
    }
    {
        HTTPCancel cancel;
        // The first block already started one lookup, so the second start is this exchange's.
        // Cancelling only then makes the cancel end a lookup that is still in progress.
        std::thread stopper([&] {
            while (stalled.lookups().started() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancel.cancel();
        });
        LogWatch log;
        EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/doc", "", std::chrono::seconds(30),
                           certificates().trustedCaFile, &cancel)
                      .result,
                  std::nullopt);
        stopper.join();
        EXPECT_FALSE(stalled.lookups().isReleased());
        // abandoned counts across both blocks, so two means that this exchange also walked away
        // from its lookup.
        EXPECT_EQ(stalled.lookups().abandoned(), 2);
        EXPECT_TRUE(log.contains("[INFO] HTTP: exchange with 127.0.0.1 stopped: the request queue stops"))
            << log.dump();
    }
    // The late answers reach nothing: no connection was ever made.
    stalled.lookups().release();
    EXPECT_EQ(server.received().size(), 0u);
}

TEST(SendHTTPs, ALookupThatAnswersInTimeConnectsToWhatItFound) {
    TlsTestServer server(certificates().loopback);
    server.serve("/doc", {200, "fine"});
    gwtest::ScopedStalledLookup stalled;
    // The answer is released only after the exchange has started its lookup, so the exchange
    // really waits and then connects with what was found.
    std::thread answer([&] {
        while (stalled.lookups().started() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stalled.lookups().release();
    });
    EXPECT_EQ(exchange(server.port(), HTTPMethod::get, "/doc").result, "fine");
    answer.join();
    EXPECT_EQ(server.count("/doc"), 1);
}

// The system's lookup, as every exchange uses it.
TEST(NameLookup, TheSystemFindsLocalNamesAndGivesUpAtOnceWhenAsked) {
    struct Case {
        const char* host;
        const char* expected;  // an address among those found
    };
    const Case cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The stop check returns false, so only the ten-second limit could end the lookup early.
        const gw::LookupOutcome found = gw::lookUp(c.host, "8443", std::chrono::seconds(10), [] { return false; });
        ASSERT_EQ(found.ending, gw::LookupOutcome::Ending::found) << found.error;
        bool seen = false;
        for (const gw::LookupAddress& address : found.addresses) {
            // Only IPv4 entries are compared, because localhost may also yield IPv6 addresses. The
            // port is stored in network byte order, hence ntohs.
            if (address.address.ss_family != AF_INET) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&address.address);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
            EXPECT_EQ(ntohs(ipv4->sin_port), 8443);
            seen = seen || std::string(text) == c.expected;
        }
        EXPECT_TRUE(seen);
    }
    // A stop check that is already true ends the lookup as stopped, even for a name that would
    // resolve.
    EXPECT_EQ(gw::lookUp("localhost", "443", std::chrono::seconds(10), [] { return true; }).ending,
              gw::LookupOutcome::Ending::stopped);
    // Lookups given up while the C library's helper may still work on them:
    // it finishes with memory that is still its own.
    for (int i = 0; i < 100; ++i) gw::startSystemLookup(i % 2 ? "localhost" : "127.0.0.1", "443").reset();
    // A normal lookup after the hundred abandoned ones shows that they left the system lookup
    // usable.
    const gw::LookupOutcome after = gw::lookUp("localhost", "443", std::chrono::seconds(10), [] { return false; });
    EXPECT_EQ(after.ending, gw::LookupOutcome::Ending::found) << after.error;
}

// A wait that runs out just as the C library's helper finishes the lookup
// must leave the helper nothing of the waiter's to touch afterwards: the
// helper blocks every signal, so a fault there ends the whole process without
// a word. Waits that run out at once, lookup after lookup on two threads,
// meet that moment again and again.
TEST(NameLookup, WaitsThatRunOutAsTheLookupEndsLeaveTheHelperNothingOfTheirs) {
    const auto lookUpWithShortWaits = [] {
        // Each of the 3000 rounds polls with a zero wait until the lookup reports done, then
        // demands at least one address.
        for (int i = 0; i < 3000; ++i) {
            const std::unique_ptr<gw::NameLookup> lookup = gw::startSystemLookup("127.0.0.1", "443");
            while (!lookup->wait(std::chrono::milliseconds(0))) {
            }
            std::string error;
            ASSERT_FALSE(lookup->addresses(error).empty()) << error;
        }
    };
    // The same loop runs on this thread and on another at once, so lookups from both threads
    // overlap.
    std::thread other(lookUpWithShortWaits);
    lookUpWithShortWaits();
    other.join();
}
