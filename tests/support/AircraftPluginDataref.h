// A dataref of the aircraft's own plug-in, an in-process plug-in of the host
// that publishes one float through an accessor, holding what the test gives
// it, and may withdraw it again (that plug-in reloaded or crashed): its
// handle stays valid, reads 0 and is no longer good until it is published
// again. Host main thread only.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "XPLMDataAccess.h"
#include "simhost/Host.h"

namespace gwtest {

class AircraftPluginDataref {
public:
    // Published by a plug-in of its own, or by `publisher` (where a test's
    // host must keep the plug-in its calls run as).
    explicit AircraftPluginDataref(std::string name, std::optional<simhost::Plugin> publisher = std::nullopt)
        : name(std::move(name)), plugin(publisher) {}
    AircraftPluginDataref(const AircraftPluginDataref&) = delete;
    AircraftPluginDataref& operator=(const AircraftPluginDataref&) = delete;
    // The accessor reads this object: it never outlives it, whatever the
    // test reads after. A plug-in unloaded since took its accessor along.
    ~AircraftPluginDataref() {
        if (registered && plugin->isLoaded()) withdraw();
    }

    // Publishes the dataref (registered when it is not) holding `value`.
    void publish(double value) {
        current = static_cast<float>(value);
        if (registered) return;
        simhost::Host& host = simhost::Host::instance();
        if (!plugin) plugin = host.addInProcessPlugin({"/a320systems.xpl", "A320 systems", "a320.systems", "", {}});
        host.runAs(*plugin, [this] {
            handle = XPLMRegisterDataAccessor(name.c_str(), xplmType_Float, 0, nullptr, nullptr, read, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, this, nullptr);
        });
        registered = handle != nullptr;
    }
    // Unregisters it, when published.
    void withdraw() {
        if (!registered) return;
        simhost::Host::instance().runAs(*plugin, [this] { XPLMUnregisterDataAccessor(handle); });
        registered = false;
    }
    bool published() const { return registered; }

private:
    static float read(void* refcon) { return static_cast<AircraftPluginDataref*>(refcon)->current; }

    std::string name;
    std::optional<simhost::Plugin> plugin;
    XPLMDataRef handle = nullptr;
    bool registered = false;
    float current = 0;
};

}  // namespace gwtest
