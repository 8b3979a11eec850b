// One complete HTTPS exchange with a web server: name resolution, TCP
// connection, a TLS handshake that verifies the server, one HTTP/1.0 request
// and its response, TLS shutdown. It blocks the calling thread (the request
// queue's worker) until the exchange has ended; the networking code stays in
// its own translation unit behind this header.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Ends an exchange in flight from another thread, at once (the queue's stop
// uses it so that the simulator never waits on the network).
class HTTPCancel {
public:
    // Ends the exchange now running, and refuses any started until reset().
    void cancel();
    void reset();
    bool cancelled() const;

    // Used by the exchange: registers how to end it while it runs (false when
    // already cancelled), and removes that again.
    bool attach(std::function<void()> stop);
    void detach();

private:
    mutable std::mutex lock;
    bool isCancelled = false;
    std::function<void()> stopRunning;
};

enum class HTTPMethod { get, post };

struct HTTPContent {
    std::string host;  // name resolution, server name indication, Host field, name check
    std::string port;
    HTTPMethod verb = HTTPMethod::get;
    std::string target;  // already percent-encoded
    std::string body;    // empty: no body
    // Empty when the exchange starts; the response body, or empty on any failure.
    std::optional<std::string>& result;
    // PEM file of certificates trusted besides the system's store; empty: none.
    std::string extraCaFile;
    // Deadline of each phase: resolve; connect and handshake; write and read; shutdown.
    std::chrono::milliseconds phaseDeadline{30000};
    HTTPCancel* cancel = nullptr;
    // Under which folder the machine's trusted certificates are searched: the
    // file system's root; a test's own folder in tests.
    std::string trustStoreRoot = "/";
};

class SendHTTPs {
public:
    // Runs the exchange on the calling thread. Throws only when the TLS or the
    // I/O context cannot be set up (the networking library's error).
    explicit SendHTTPs(HTTPContent& content);

    class session;
};
