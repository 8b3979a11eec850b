#include "online/NameLookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "core/Sanitizer.h"

namespace gw {

namespace {

// How often a waiting exchange looks at its deadline and at a stop.
constexpr std::chrono::milliseconds kPollInterval{10};

// What getaddrinfo's answer `result` (0, or its error) gives a caller.
std::vector<LookupAddress> addressesOf(int result, const addrinfo* found, std::string& error) {
    std::vector<LookupAddress> addresses;
    if (result != 0) {
        error = gai_strerror(result);
        return addresses;
    }
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        LookupAddress address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses.push_back(address);
    }
    if (addresses.empty()) error = "no address found";
    return addresses;
}

addrinfo tcpHints() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    return hints;
}

#if GW_SANITIZER(thread)

// ThreadSanitizer cannot follow a thread the C library starts for itself:
// getaddrinfo_a's helper crashes in its allocator. In that build a lookup
// runs getaddrinfo on a thread of ours, which giving the lookup up joins.
class SystemLookup : public NameLookup {
public:
    SystemLookup(const std::string& host, const std::string& port)
        : pending(std::async(std::launch::async, [host, port] {
              const addrinfo hints = tcpHints();
              addrinfo* found = nullptr;
              std::string error;
              const int result = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
              Found answer{addressesOf(result, found, error), error};
              if (found) freeaddrinfo(found);
              return answer;
          })) {}

    bool wait(std::chrono::milliseconds longest) override {
        return pending.wait_for(longest) == std::future_status::ready;
    }
    std::vector<LookupAddress> addresses(std::string& error) override {
        Found answer = pending.get();
        error = answer.error;
        return answer.addresses;
    }

private:
    struct Found {
        std::vector<LookupAddress> addresses;
        std::string error;
    };
    std::future<Found> pending;
};

#else

// How often a wait looks whether the C library's helper has finished.
constexpr std::chrono::milliseconds kHelperPollInterval{1};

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
// once the helper has finished with them. One still in the helper's hands
// when the plug-in is unloaded is left to it: the helper writes into memory
// that stays its own.
class Abandoned {
public:
    static Abandoned& instance() {
        static Abandoned abandoned;
        return abandoned;
    }
    ~Abandoned() {
        freeEnded();
        for (std::unique_ptr<SystemRequest>& request : requests) static_cast<void>(request.release());
    }
    Abandoned() = default;
    Abandoned(const Abandoned&) = delete;
    Abandoned& operator=(const Abandoned&) = delete;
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
        request->hints = tcpHints();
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

    // Looks at the request every millisecond rather than waiting in
    // gai_suspend: a gai_suspend whose time runs out just as the helper
    // finishes leaves its waiting entry, on its own stack, in the helper's
    // list, and the helper writes through it once that stack is reused.
    bool wait(std::chrono::milliseconds longest) override {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + longest;
        for (;;) {
            if (startError != 0 || request->ended()) return true;
            const Clock::time_point now = Clock::now();
            if (now >= end) return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(kHelperPollInterval, end - now));
        }
    }

    std::vector<LookupAddress> addresses(std::string& error) override {
        const int result = startError != 0 ? startError : gai_error(&request->block);
        return addressesOf(result, request->block.ar_result, error);
    }

private:
    std::unique_ptr<SystemRequest> request;
    int startError = 0;
};

#endif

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
        if (lookup->wait(std::clamp(left, std::chrono::milliseconds(0), kPollInterval))) break;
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
