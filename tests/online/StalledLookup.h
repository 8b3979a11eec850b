// A name lookup that stalls until the test lets it answer, as a name server
// that does not reply would: it stands in for the system's lookup while a
// ScopedStalledLookup lives, and answers 127.0.0.1 on the port asked for.
#pragma once
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/NameLookup.h"

namespace gwtest {

class StalledLookups {
public:
    static StalledLookups& instance() {
        static StalledLookups lookups;
        return lookups;
    }
    // Lets every lookup, running or to come, answer.
    void release() {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    int started() const {
        std::lock_guard<std::mutex> guard(lock);
        return startedCount;
    }
    // Lookups given up before they could answer.
    int abandoned() const {
        std::lock_guard<std::mutex> guard(lock);
        return abandonedCount;
    }
    bool isReleased() const {
        std::lock_guard<std::mutex> guard(lock);
        return released;
    }

private:
    friend class StalledLookup;
    friend class ScopedStalledLookup;
    void reset() {
        std::lock_guard<std::mutex> guard(lock);
        released = false;
        startedCount = abandonedCount = 0;
    }

    mutable std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int startedCount = 0;
    int abandonedCount = 0;
};

class StalledLookup : public gw::NameLookup {
public:
    explicit StalledLookup(const std::string& port) : port(port) {
        StalledLookups& all = StalledLookups::instance();
        std::lock_guard<std::mutex> guard(all.lock);
        ++all.startedCount;
    }
    ~StalledLookup() override {
        StalledLookups& all = StalledLookups::instance();
        std::lock_guard<std::mutex> guard(all.lock);
        if (!all.released) ++all.abandonedCount;
    }
    bool wait(std::chrono::milliseconds longest) override {
        StalledLookups& all = StalledLookups::instance();
        std::unique_lock<std::mutex> guard(all.lock);
        return all.changed.wait_for(guard, longest, [&] { return all.released; });
    }
    std::vector<gw::LookupAddress> addresses(std::string&) override {
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        gw::LookupAddress address;
        std::memcpy(&address.address, &loopback, sizeof loopback);
        address.length = sizeof loopback;
        return {address};
    }

    static std::unique_ptr<gw::NameLookup> start(const std::string&, const std::string& port) {
        return std::make_unique<StalledLookup>(port);
    }

private:
    std::string port;
};

// Every exchange's lookup stalls while this lives; the system's lookup comes back after.
class ScopedStalledLookup {
public:
    ScopedStalledLookup() {
        StalledLookups::instance().reset();
        gw::useNameLookup(&StalledLookup::start);
    }
    ~ScopedStalledLookup() { gw::useNameLookup(&gw::startSystemLookup); }
    ScopedStalledLookup(const ScopedStalledLookup&) = delete;
    ScopedStalledLookup& operator=(const ScopedStalledLookup&) = delete;
    StalledLookups& lookups() { return StalledLookups::instance(); }
};

}  // namespace gwtest
