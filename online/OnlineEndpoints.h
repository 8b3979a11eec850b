// Where the plug-in's online sources are and how long an exchange may wait:
// built-in values that the environment can override (a test serving the
// repository on 127.0.0.1 with a certificate of its own), outside the general
// settings, which the pilot edits.
#pragma once
#include <chrono>
#include <string>

struct OnlineEndpoints {
    // The host that serves the repositories' raw files, and its port.
    std::string rawFileHost = "raw.githubusercontent.com";
    std::string rawFilePort = "443";
    // The product's own repository, owner/name.
    std::string officialRepository = "kelvo/glideward";
    // A PEM file of certificates trusted besides the system's store; empty: none.
    std::string extraCaFile;
    // Each phase of an exchange (resolve, connect and handshake, write and
    // read, shutdown) ends in failure once this has passed.
    std::chrono::milliseconds phaseDeadline{30000};
};

// The built-in endpoints with the environment's overrides:
//   GLIDEWARD_RAW_FILE_HOST   host, or host:port
//   GLIDEWARD_REPOSITORY      owner/name of the product's repository
//   GLIDEWARD_EXTRA_CA_FILE   PEM file of extra trusted certificates
//   GLIDEWARD_HTTPS_DEADLINE_MS  phase deadline, 100 to 30000 ms
// An override that does not fit its form is ignored (a host that is none is
// said in the log, once for each value). Reads the environment: call on the
// simulator thread.
OnlineEndpoints onlineEndpoints();

// Whether `text` is a GLIDEWARD_RAW_FILE_HOST the plug-in takes: not blank;
// with one colon, a host name before it and a port from 1 to 65535 after it
// (with more, an IPv6 address on port 443).
bool isHostOverride(const std::string& text);

// "host:port" split at a final colon followed by a port number (1 to 65535);
// any other text is a host name on port 443.
void splitHostAndPort(const std::string& text, std::string& host, std::string& port);
