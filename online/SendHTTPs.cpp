#include "online/SendHTTPs.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "online/NameLookup.h"
#include "online/TrustStore.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {
constexpr int kHttp10 = 10;
constexpr const char* kUserAgent = "Boost.Beast/277";
constexpr const char* kNotFound = "404: Not Found";
// The parser's own limit for a response body; checked against the announced
// length too, since the parser lets a whole over-long reply through when it
// arrives together with its header.
constexpr std::uint64_t kBodyLimit = 8 * 1024 * 1024;

// A copy of the TLS library linked into the plug-in belongs to it: set up at
// the first exchange and torn down with the plug-in's other static objects
// when it is unloaded, never by an exit handler of the process, which could
// run after the plug-in's code is gone. A shared TLS library manages itself.
#ifdef GW_OPENSSL_PRIVATE_COPY
class TlsLibrary {
public:
    TlsLibrary() {
        OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_SSL_STRINGS |
                             OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                         nullptr);
    }
    ~TlsLibrary() { OPENSSL_cleanup(); }
    TlsLibrary(const TlsLibrary&) = delete;
    TlsLibrary& operator=(const TlsLibrary&) = delete;
};

void useTlsLibrary() { static const TlsLibrary library; }
#else
void useTlsLibrary() {}
#endif

// The TLS library inside the plug-in looks for trusted certificates where the
// build machine keeps them; the pilot's distribution may keep them elsewhere.
// Without any, no server can be verified, and every handshake fails.
void trustTheMachinesCertificates(ssl::context& context, const std::string& root) {
    const TrustStore store = findTrustStore(root);
    if (!store.found()) {
        Log(ERROR, "HTTP: %s", noTrustStoreMessage().c_str());
        return;
    }
    beast::error_code ec;
    if (!store.bundle.empty()) {
        context.load_verify_file(store.bundle, ec);
        if (ec)
            Log(ERROR, "HTTP: cannot read the trusted certificates in %s : %s",
                store.bundle.c_str(), ec.message().c_str());
    }
    if (!store.folder.empty()) {
        context.add_verify_path(store.folder, ec);
        if (ec)
            Log(ERROR, "HTTP: cannot read the trusted certificates in %s : %s",
                store.folder.c_str(), ec.message().c_str());
    }
}

// Registers the running exchange with the caller's cancel handle for as long
// as the exchange runs, whatever ends it.
class CancelRegistration {
public:
    CancelRegistration(HTTPCancel* cancel, bool attached) : cancel(attached ? cancel : nullptr) {}
    ~CancelRegistration();
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;

private:
    HTTPCancel* cancel;
};
}  // namespace

void HTTPCancel::cancel() {
    std::lock_guard<std::mutex> guard(lock);
    isCancelled = true;
    if (stopRunning) stopRunning();
}

void HTTPCancel::reset() {
    std::lock_guard<std::mutex> guard(lock);
    isCancelled = false;
}

bool HTTPCancel::cancelled() const {
    std::lock_guard<std::mutex> guard(lock);
    return isCancelled;
}

bool HTTPCancel::attach(std::function<void()> stop) {
    std::lock_guard<std::mutex> guard(lock);
    if (isCancelled) return false;
    stopRunning = std::move(stop);
    return true;
}

void HTTPCancel::detach() {
    std::lock_guard<std::mutex> guard(lock);
    stopRunning = nullptr;
}

CancelRegistration::~CancelRegistration() {
    if (cancel) cancel->detach();
}

// One exchange: every pending step holds a shared reference, so the session
// lives exactly as long as some step is still to run.
class SendHTTPs::session : public std::enable_shared_from_this<session> {
public:
    session(net::any_io_executor executor, ssl::context& context,
            std::optional<std::string>& result, std::chrono::milliseconds phaseDeadline)
        : stream(executor, context), result(result), phaseDeadline(phaseDeadline) {}

    // `stopped` is asked while the name is looked up, before anything is sent.
    void run(const std::string& host, const std::string& port, const std::string& target,
             int version, http::verb verb, std::string body, const std::function<bool()>& stopped);

private:
    // Looks the host up on the calling thread, within the phase deadline;
    // false (logged) when it found nothing, took too long or was stopped.
    bool resolve(const std::string& host, const std::string& port, const std::function<bool()>& stopped);
    void on_connect(beast::error_code ec, tcp::endpoint);
    void on_handshake(beast::error_code ec);
    void on_write(beast::error_code ec, std::size_t);
    void on_header(beast::error_code ec, std::size_t);
    void on_read(beast::error_code ec, std::size_t);
    void on_shutdown(beast::error_code ec);
    static void fail(const beast::error_code& ec, const char* what);
    static void fail(const std::string& reason, const char* what);

    std::vector<tcp::endpoint> endpoints;
    ssl::stream<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response_parser<http::string_body> response;
    std::optional<std::string>& result;
    std::chrono::milliseconds phaseDeadline;
};

void SendHTTPs::session::fail(const beast::error_code& ec, const char* what) {
    fail(ec.message(), what);
}

void SendHTTPs::session::fail(const std::string& reason, const char* what) {
    Log(ERROR, "HTTP: %s : %s", what, reason.c_str());
}

void SendHTTPs::session::run(const std::string& host, const std::string& port,
                             const std::string& target, int version, http::verb verb,
                             std::string body, const std::function<bool()>& stopped) {
    SSL* tls = stream.native_handle();
    if (!SSL_set_tlsext_host_name(tls, host.c_str())) {
        const beast::error_code ec{static_cast<int>(::ERR_get_error()),
                                   net::error::get_ssl_category()};
        std::cerr << ec.message() << "\n";
        return;
    }
    // The certificate must name this host (a DNS name or an IP address).
    SSL_set_hostflags(tls, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(tls, host.c_str()) != 1) {
        fail("cannot check the server's name against " + host, "handshake");
        return;
    }

    request.version(version);
    request.method(verb);
    request.target(target);
    request.set(http::field::host, host);
    request.set(http::field::user_agent, kUserAgent);
    if (!body.empty()) {
        request.set(http::field::content_type, "application/json");
        request.body() = std::move(body);
        request.prepare_payload();
    }

    if (!resolve(host, port, stopped)) return;
    beast::get_lowest_layer(stream).expires_after(phaseDeadline);
    beast::get_lowest_layer(stream).async_connect(
        endpoints, beast::bind_front_handler(&session::on_connect, shared_from_this()));
}

bool SendHTTPs::session::resolve(const std::string& host, const std::string& port,
                                 const std::function<bool()>& stopped) {
    const gw::LookupOutcome found = gw::lookUp(host, port, phaseDeadline, stopped);
    switch (found.ending) {
        case gw::LookupOutcome::Ending::found:
            break;
        case gw::LookupOutcome::Ending::stopped:
            Log(INFO, "HTTP: exchange with %s stopped: the request queue stops", host.c_str());
            return false;
        case gw::LookupOutcome::Ending::timedOut:
            fail(beast::error_code(net::error::timed_out), "resolve");
            return false;
        case gw::LookupOutcome::Ending::failed:
            fail(found.error, "resolve");
            return false;
    }
    for (const gw::LookupAddress& address : found.addresses) {
        tcp::endpoint endpoint;
        if (address.length > endpoint.capacity()) continue;
        std::memcpy(endpoint.data(), &address.address, address.length);
        endpoint.resize(address.length);
        endpoints.push_back(endpoint);
    }
    return true;
}

void SendHTTPs::session::on_connect(beast::error_code ec, tcp::endpoint) {
    if (ec) return fail(ec, "connect");
    // Connection and handshake share one deadline.
    stream.async_handshake(ssl::stream_base::client,
                           beast::bind_front_handler(&session::on_handshake, shared_from_this()));
}

void SendHTTPs::session::on_handshake(beast::error_code ec) {
    if (ec) {
        // The library says only that verification failed; the reason is kept apart.
        std::string reason = ec.message();
        const long verification = SSL_get_verify_result(stream.native_handle());
        if (verification != X509_V_OK)
            reason += std::string(" (") + X509_verify_cert_error_string(verification) + ")";
        return fail(reason, "handshake");
    }
    beast::get_lowest_layer(stream).expires_after(phaseDeadline);
    http::async_write(stream, request,
                      beast::bind_front_handler(&session::on_write, shared_from_this()));
}

void SendHTTPs::session::on_write(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec, "write");
    // Writing and reading share one deadline; the parser keeps its limits
    // (8 KiB of header, 8 MiB of body).
    http::async_read_header(stream, buffer, response,
                            beast::bind_front_handler(&session::on_header, shared_from_this()));
}

void SendHTTPs::session::on_header(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec, "read");
    if (response.content_length() && *response.content_length() > kBodyLimit)
        return fail(http::error::body_limit, "read");
    http::async_read(stream, buffer, response,
                     beast::bind_front_handler(&session::on_read, shared_from_this()));
}

void SendHTTPs::session::on_read(beast::error_code ec, std::size_t) {
    if (ec) return fail(ec, "read");
    const std::string& body = response.get().body();
    if (body.find(kNotFound) != std::string::npos) {
        Log(INFO, "HTTPs error: %s", body.c_str());
        result.reset();
    } else {
        result = body;
    }
    beast::get_lowest_layer(stream).expires_after(phaseDeadline);
    stream.async_shutdown(beast::bind_front_handler(&session::on_shutdown, shared_from_this()));
}

void SendHTTPs::session::on_shutdown(beast::error_code ec) {
    // Servers often close without a close notification; the response is whole by now.
    // A server that has closed already may also reset our own notification.
    if (ec == net::error::eof) {
        Log(DEBUG, "EOF");
    } else if (ec == ssl::error::stream_truncated || ec == net::error::connection_reset ||
               ec == net::error::broken_pipe) {
        Log(DEBUG, "Stream truncated");
    } else if (ec) {
        fail(ec, "shutdown");
    }
}

SendHTTPs::SendHTTPs(HTTPContent& content) {
    useTlsLibrary();
    // Declared before the I/O context, so it outlives every pending step.
    ssl::context context(ssl::context::tls_client);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression);
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    context.set_default_verify_paths();
    trustTheMachinesCertificates(context, content.trustStoreRoot);
    if (!content.extraCaFile.empty()) context.load_verify_file(content.extraCaFile);
    context.set_verify_mode(ssl::verify_peer);

    net::io_context io;
    Log(DEBUG, "Host: '%s', Port '%s', Target '%s';", content.host.c_str(), content.port.c_str(),
        content.target.c_str());

    const bool attached = content.cancel && content.cancel->attach([&io] { io.stop(); });
    const CancelRegistration registration(content.cancel, attached);
    if (content.cancel && !attached) {
        Log(INFO, "HTTP: request to %s not sent: the request queue is stopping",
            content.host.c_str());
        return;
    }
    std::weak_ptr<session> unfinished;
    {
        auto exchange = std::make_shared<session>(net::make_strand(io), context, content.result,
                                                  content.phaseDeadline);
        unfinished = exchange;
        exchange->run(content.host, content.port, content.target, kHttp10,
                      content.verb == HTTPMethod::get ? http::verb::get : http::verb::post,
                      content.body, [cancel = content.cancel] { return cancel && cancel->cancelled(); });
    }
    io.run();
    // Steps still pending keep the session: the exchange was stopped from outside.
    if (!unfinished.expired())
        Log(INFO, "HTTP: exchange with %s stopped: the request queue stops", content.host.c_str());
}
