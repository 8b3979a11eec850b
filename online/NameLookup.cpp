#include "online/NameLookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>

namespace gw {

namespace {

// How often a waiting exchange looks at its deadline and at a stop.
constexpr std::chrono::milliseconds kSlice{10};

// What the C library's helper thread reads and writes while it looks a name
// up: it stays where it is until the helper has finished with it.
struct SystemRequest {
    std::string host;
    std::string port;
    addrinfo hints{};
    gaicb block{};

    bool ended() const { return gai_error(const_cast<gaicb*>(&block)) != EAI_INPROGRESS; }
    ~SystemRequest() {
        if (block.ar_result) freeaddrinfo(block.ar_result);
    }
};

// Requests given up while a helper thread was still looking them up: freed
// once the helper has finished with them. Never destroyed itself, so that a
// helper still busy when the plug-in is unloaded writes into memory that
// stays its own.
class Abandoned {
public:
    static Abandoned& instance() {
        static Abandoned* const abandoned = new Abandoned;
        return *abandoned;
    }
    void keep(std::unique_ptr<SystemRequest> request) {
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(std::move(request));
    }
    void freeEnded() {
        std::lock_guard<std::mutex> guard(lock);
        requests.erase(std::remove_if(requests.begin(), requests.end(),
                                      [](const std::unique_ptr<SystemRequest>& r) { return r->ended(); }),
                       requests.end());
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<SystemRequest>> requests;
};

class SystemLookup : public NameLookup {
public:
    SystemLookup(const std::string& host, const std::string& port) : request(std::make_unique<SystemRequest>()) {
        Abandoned::instance().freeEnded();
        request->host = host;
        request->port = port;
        request->hints.ai_family = AF_UNSPEC;
        request->hints.ai_socktype = SOCK_STREAM;
        request->hints.ai_protocol = IPPROTO_TCP;
        request->block.ar_name = request->host.c_str();
        request->block.ar_service = request->port.c_str();
        request->block.ar_request = &request->hints;
        gaicb* list[] = {&request->block};
        startError = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
    }

    ~SystemLookup() override {
        // Taken off the helper's list, or finished meanwhile: ours to free.
        if (startError != 0 || request->ended()) return;
        if (gai_cancel(&request->block) == EAI_NOTCANCELED) Abandoned::instance().keep(std::move(request));
    }

    bool wait(std::chrono::milliseconds slice) override {
        if (startError != 0 || request->ended()) return true;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slice);
        const timespec timeout{static_cast<std::time_t>(seconds.count()),
                               static_cast<long>(std::chrono::nanoseconds(slice - seconds).count())};
        const gaicb* list[] = {&request->block};
        gai_suspend(list, 1, &timeout);
        return request->ended();
    }

    std::vector<LookupAddress> addresses(std::string& error) override {
        const int result = startError != 0 ? startError : gai_error(&request->block);
        std::vector<LookupAddress> found;
        if (result != 0) {
            error = gai_strerror(result);
            return found;
        }
        for (const addrinfo* a = request->block.ar_result; a != nullptr; a = a->ai_next) {
            if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
            LookupAddress address;
            std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
            address.length = a->ai_addrlen;
            found.push_back(address);
        }
        if (found.empty()) error = "no address found";
        return found;
    }

private:
    std::unique_ptr<SystemRequest> request;
    int startError = 0;
};

std::atomic<StartNameLookup> currentLookup{&startSystemLookup};

}  // namespace

std::unique_ptr<NameLookup> startSystemLookup(const std::string& host, const std::string& port) {
    return std::make_unique<SystemLookup>(host, port);
}

StartNameLookup nameLookup() { return currentLookup.load(); }

void useNameLookup(StartNameLookup start) { currentLookup = start; }

LookupOutcome lookUp(const std::string& host, const std::string& port, std::chrono::milliseconds deadline,
                     const std::function<bool()>& stopped) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    LookupOutcome outcome;
    std::unique_ptr<NameLookup> lookup = nameLookup()(host, port);
    for (;;) {
        if (stopped()) {
            outcome.ending = LookupOutcome::Ending::stopped;
            return outcome;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (lookup->wait(std::clamp(left, std::chrono::milliseconds(0), kSlice))) break;
        if (Clock::now() >= end) {
            outcome.ending = LookupOutcome::Ending::timedOut;
            return outcome;
        }
    }
    outcome.addresses = lookup->addresses(outcome.error);
    outcome.ending = outcome.addresses.empty() ? LookupOutcome::Ending::failed : LookupOutcome::Ending::found;
    return outcome;
}

}  // namespace gw
