// Name resolution that an exchange can walk away from. The system's lookup
// runs in the C library's own helper thread (getaddrinfo_a), so a deadline or
// a stop gives it up at once, however long a name server takes: the helper
// ends on its own and runs none of the plug-in's code.
#pragma once
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gw {

// One address found for a host and port, as connect() takes it.
struct LookupAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// One lookup under way.
class NameLookup {
public:
    virtual ~NameLookup() = default;
    // Waits at most `longest` for the lookup; true once it has ended.
    virtual bool wait(std::chrono::milliseconds longest) = 0;
    // Once it has ended: the addresses found, or none and why in `error`.
    virtual std::vector<LookupAddress> addresses(std::string& error) = 0;
};
// Destroying a lookup that has not ended gives it up, without waiting.

using StartNameLookup = std::unique_ptr<NameLookup> (*)(const std::string& host, const std::string& port);

// The system's resolver: the TCP addresses of the host and the port, of any
// address family, as getaddrinfo gives them.
std::unique_ptr<NameLookup> startSystemLookup(const std::string& host, const std::string& port);

// The lookup that exchanges start: the system's, unless a test has put one
// of its own in place (it puts the system's back when done).
StartNameLookup nameLookup();
void useNameLookup(StartNameLookup start);

struct LookupOutcome {
    enum class Ending { found, failed, timedOut, stopped };
    Ending ending = Ending::failed;
    std::vector<LookupAddress> addresses;
    std::string error;  // why it failed
};

// Looks the host up with nameLookup(), giving up once `deadline` has passed
// or `stopped` says so (asked every few milliseconds).
LookupOutcome lookUp(const std::string& host, const std::string& port, std::chrono::milliseconds deadline,
                     const std::function<bool()>& stopped);

}  // namespace gw
