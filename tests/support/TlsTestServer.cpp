/*
 * Runs a blocking HTTPS server with Boost.Asio and Beast, using threads instead of running the
 * io_context. The constructor binds a free loopback port and starts the accept thread. Each
 * accepted connection gets its own thread, which does the TLS handshake, reads one request,
 * records it and answers from the Reply stored for its target. Replies, requests, open socket
 * handles, connection threads and the stopping flag all share one mutex. The destructor sets
 * stopping, shuts sockets down to unblock their threads, wakes the stalled ones and joins
 * everything.
 */
#include "TlsTestServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace gwtest {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct TlsTestServer::Impl {
    net::io_context io;
    ssl::context context{ssl::context::tls_server};
    tcp::acceptor acceptor{io};
};

struct TlsTestServer::Connection {
    explicit Connection(net::io_context& io) : socket(io) {}
    tcp::socket socket;
};

namespace {
std::string reasonPhrase(int status) {
    const std::string reason(http::obsolete_reason(static_cast<http::status>(status)));
    return reason.empty() ? "Unknown" : reason;
}
}  // namespace

TlsTestServer::TlsTestServer(const ServerIdentity& identity, bool stallBeforeHandshake)
    : impl(std::make_unique<Impl>()), stallBeforeHandshake(stallBeforeHandshake) {
    impl->context.use_certificate_chain(net::buffer(identity.certificatePem));
    impl->context.use_private_key(net::buffer(identity.privateKeyPem), ssl::context::pem);
    // Port 0 lets the system choose a free port; it is read back into listeningPort before the
    // accept thread starts.
    const tcp::endpoint loopback(net::ip::make_address("127.0.0.1"), 0);
    impl->acceptor.open(loopback.protocol());
    impl->acceptor.bind(loopback);
    impl->acceptor.listen();
    listeningPort = impl->acceptor.local_endpoint().port();
    acceptor = std::thread([this] { acceptLoop(); });
}

TlsTestServer::~TlsTestServer() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
        // Wakes the blocked accept and every blocked read or write.
        ::shutdown(impl->acceptor.native_handle(), SHUT_RDWR);
        for (int socket : openSockets) ::shutdown(socket, SHUT_RDWR);
    }
    stoppingChanged.notify_all();
    // The accept thread is joined first, so nothing is appended to connections while it is being
    // iterated.
    acceptor.join();
    for (std::thread& connection : connections) connection.join();
}

void TlsTestServer::serve(const std::string& target, Reply reply) {
    std::lock_guard<std::mutex> guard(lock);
    replies[target] = std::move(reply);
}

TlsTestServer::Reply TlsTestServer::replyFor(const std::string& target) const {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = replies.find(target);
    // The Reply is returned by copy, so writing it to the socket happens without holding the
    // mutex.
    return found != replies.end() ? found->second : Reply{404, "404: Not Found"};
}

std::vector<TlsTestServer::Received> TlsTestServer::received() const {
    std::lock_guard<std::mutex> guard(lock);
    return requests;
}

int TlsTestServer::count(const std::string& target) const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const Received& r) { return r.target == target; }));
}

void TlsTestServer::waitUntilStopping() {
    std::unique_lock<std::mutex> guard(lock);
    // Holds a stalled connection open until the destructor sets stopping.
    stoppingChanged.wait(guard, [this] { return stopping; });
}

void TlsTestServer::acceptLoop() {
    for (;;) {
        auto connection = std::make_shared<Connection>(impl->io);
        beast::error_code ec;
        impl->acceptor.accept(connection->socket, ec);
        // Checking stopping under the lock means a connection accepted during shutdown is dropped
        // here. Otherwise its socket would miss the destructor's shutdown pass and its thread
        // could block forever.
        std::lock_guard<std::mutex> guard(lock);
        if (stopping) return;
        // Any other accept failure is skipped, and the loop accepts again.
        if (ec) continue;
        openSockets.push_back(connection->socket.native_handle());
        // The lambda owns the shared_ptr, so the Connection lives exactly as long as its thread.
        connections.emplace_back([this, connection] { handle(*connection); });
    }
}

void TlsTestServer::handle(Connection& connection) {
    const int handle = connection.socket.native_handle();
    ssl::stream<tcp::socket&> stream(connection.socket, impl->context);
    beast::error_code ec;
    // An immediately invoked lambda, so every early return still reaches the cleanup below.
    [&] {
        if (stallBeforeHandshake) return waitUntilStopping();
        stream.handshake(ssl::stream_base::server, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(stream, buffer, request, ec);
        if (ec) return;

        Received arrived{std::string(request.method_string()), std::string(request.target()),
                         request.version(), {}, request.body()};
        for (const auto& field : request)
            arrived.fields.emplace_back(std::string(field.name_string()),
                                        std::string(field.value()));
        {
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back(arrived);
        }

        const Reply reply = replyFor(arrived.target);
        std::string head =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        // Without Content-Length, the client can only find the end of the body when the connection
        // closes.
        if (reply.misbehaviour != Misbehaviour::closeWithoutNotify)
            head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n";
        switch (reply.misbehaviour) {
            case Misbehaviour::none:
                net::write(stream, net::buffer(head + reply.body), ec);
                // This shutdown sends the TLS close notification; the misbehaving cases
                // deliberately skip it.
                if (!ec) stream.shutdown(ec);
                return;
            case Misbehaviour::stallMidBody:
                // Integer division: an 11-byte body sends its first 5 bytes.
                net::write(stream, net::buffer(head + reply.body.substr(0, reply.body.size() / 2)),
                           ec);
                return waitUntilStopping();
            case Misbehaviour::closeWithoutNotify:
            case Misbehaviour::closeAfterReplyWithoutNotify:
                net::write(stream, net::buffer(head + reply.body), ec);
                return;  // the socket closes below, with no TLS shutdown
        }
    }();
    // Out of the list before the handle is closed and may be reused.
    {
        std::lock_guard<std::mutex> guard(lock);
        openSockets.erase(std::remove(openSockets.begin(), openSockets.end(), handle),
                          openSockets.end());
    }
    connection.socket.close(ec);
}

}  // namespace gwtest
