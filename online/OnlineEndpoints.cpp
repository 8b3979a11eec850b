/*
 * Builds the settings for online exchanges by starting from the built-in defaults and laying the
 * environment's variables over them, each checked against its form before it replaces a default. A
 * host override must pass isHostOverride before splitHostAndPort fills in the host and port. A
 * rejected host is logged through a remembered last value, so rereading the same bad value stays
 * quiet. numberWithin parses both the port and the deadline.
 */
#include "online/OnlineEndpoints.h"

#include <cstdlib>
#include <mutex>

#include "core/Log.h"

namespace {

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both count as absent, so an empty override never replaces
    // a default.
    return value && *value ? value : nullptr;
}

// A whole decimal number within [low, high], or -1.
long numberWithin(const std::string& text, long low, long high) {
    // Nine digits at most keep the value under one billion, so the loop cannot overflow even a
    // 32-bit long.
    if (text.empty() || text.size() > 9) return -1;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    // Callers pass a low bound of at least 1 and test for a result above 0, so -1 cannot be
    // mistaken for a value.
    return value >= low && value <= high ? value : -1;
}

// Said once for each value: the endpoints are read before every exchange.
void logIgnoredHost(const std::string& text, const OnlineEndpoints& builtIn) {
    static std::mutex mutex;
    static std::string logged;
    const std::lock_guard<std::mutex> lock(mutex);
    // Only the latest ignored value is remembered, so switching between two bad values logs each
    // switch.
    if (text == logged) return;
    logged = text;
    Log(ERROR, "GLIDEWARD_RAW_FILE_HOST '%s' is no host name or host:port with a port from 1 to 65535; using %s:%s",
        text.c_str(), builtIn.rawFileHost.c_str(), builtIn.rawFilePort.c_str());
}

}  // namespace

bool isHostOverride(const std::string& text) {
    if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos) return false;
    const auto colon = text.find(':');
    // More than one colon: an IPv6 address, taken whole on port 443.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return true;
    // With ":8080", colon is 0 and there is no host, so it is rejected; "host:0" and "host:70000"
    // fail the port range, while "host:8080" is taken.
    return colon > 0 && numberWithin(text.substr(colon + 1), 1, 65535) > 0;
}

void splitHostAndPort(const std::string& text, std::string& host, std::string& port) {
    const auto colon = text.rfind(':');
    // A split happens only when the last colon is also the first: "::1" has rfind 1 but find 0, so
    // it stays whole on port 443.
    if (colon != std::string::npos && colon > 0 && text.find(':') == colon &&
        numberWithin(text.substr(colon + 1), 1, 65535) > 0) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        return;
    }
    host = text;
    port = "443";
}

OnlineEndpoints onlineEndpoints() {
    OnlineEndpoints endpoints;
    // A rejected host keeps the built-in host and port, and the log line names them.
    if (const char* host = environment("GLIDEWARD_RAW_FILE_HOST")) {
        if (isHostOverride(host))
            splitHostAndPort(host, endpoints.rawFileHost, endpoints.rawFilePort);
        else
            logIgnoredHost(host, endpoints);
    }
    if (const char* repository = environment("GLIDEWARD_REPOSITORY"))
        endpoints.officialRepository = repository;
    if (const char* caFile = environment("GLIDEWARD_EXTRA_CA_FILE")) endpoints.extraCaFile = caFile;
    if (const char* deadline = environment("GLIDEWARD_HTTPS_DEADLINE_MS")) {
        // A value below 100, above 30000 or not a number gives -1, and the 30000 ms default stays.
        const long ms = numberWithin(deadline, 100, 30000);
        if (ms > 0) endpoints.phaseDeadline = std::chrono::milliseconds(ms);
    }
    return endpoints;
}
