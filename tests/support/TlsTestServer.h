// A real HTTPS server on 127.0.0.1 for the tests, on a port of its own,
// serving fixed replies by target; it can misbehave on demand. Each
// connection runs on a thread of its own; everything is joined when the
// server is destroyed.
#pragma once
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestCertificates.h"

namespace gwtest {

class TlsTestServer {
public:
    enum class Misbehaviour {
        none,
        // The status line, the header and half the body, then nothing more.
        stallMidBody,
        // The body delimited by the end of the connection (no Content-Length),
        // and the connection closed without a TLS close notification.
        closeWithoutNotify,
        // The whole reply with its Content-Length, then the connection closed
        // without a TLS close notification.
        closeAfterReplyWithoutNotify,
    };
    struct Reply {
        int status = 200;
        std::string body;
        Misbehaviour misbehaviour = Misbehaviour::none;
    };
    // A request as it arrived.
    struct Received {
        std::string method;
        std::string target;
        unsigned version = 0;  // 10 for HTTP/1.0
        std::vector<std::pair<std::string, std::string>> fields;  // in the order sent
        std::string body;
    };

    // `stallBeforeHandshake`: connections are accepted but never answered.
    explicit TlsTestServer(const ServerIdentity& identity, bool stallBeforeHandshake = false);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::string port() const { return std::to_string(listeningPort); }
    // "127.0.0.1:port"
    std::string hostAndPort() const { return "127.0.0.1:" + port(); }

    // Unknown targets get 404 with the body "404: Not Found".
    void serve(const std::string& target, Reply reply);
    std::vector<Received> received() const;
    // Requests for the target so far.
    int count(const std::string& target) const;

private:
    struct Impl;
    struct Connection;
    void acceptLoop();
    void handle(Connection& connection);
    Reply replyFor(const std::string& target) const;
    void waitUntilStopping();

    std::unique_ptr<Impl> impl;
    unsigned short listeningPort = 0;
    bool stallBeforeHandshake;

    mutable std::mutex lock;
    std::condition_variable stoppingChanged;
    bool stopping = false;
    std::map<std::string, Reply> replies;
    std::vector<Received> requests;
    std::vector<int> openSockets;  // native handles, shut down when stopping
    std::vector<std::thread> connections;
    std::thread acceptor;
};

}  // namespace gwtest
