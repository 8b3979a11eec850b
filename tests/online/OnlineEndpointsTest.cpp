// Where the online sources are: built-in values and the environment's overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScopedEnvironment.h"
#include "core/Log.h"
#include "online/OnlineEndpoints.h"

namespace {

// The lines of the in-memory log that hold `text`.
int logLinesWith(const std::string& text) {
    // Holds the log's mutex while counting, so lines appended by other threads are not read while
    // they are being written; a line that holds `text` twice still counts once.
    const std::lock_guard<std::mutex> lock(logMutex());
    int lines = 0;
    // The comparison gives a bool, which adds 0 or 1 to the count.
    for (const std::string& line : log_vector) lines += line.find(text) != std::string::npos;
    return lines;
}

}  // namespace

TEST(OnlineEndpoints, AHostMayCarryAPort) {
    struct Case {
        std::string text, host, port;
    };
    const Case cases[] = {
        {"raw.githubusercontent.com", "raw.githubusercontent.com", "443"},
        {"127.0.0.1:8443", "127.0.0.1", "8443"},
        {"localhost:1", "localhost", "1"},
        {"host:65536", "host:65536", "443"},  // not a port
        {"host:0", "host:0", "443"},
        {"host:", "host:", "443"},
        {":8443", ":8443", "443"},
        {"a:b:8443", "a:b:8443", "443"},
        {"host:84x3", "host:84x3", "443"},
    };
    for (const Case& c : cases) {
        std::string host, port;
        splitHostAndPort(c.text, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(OnlineEndpoints, TheEnvironmentOverridesTheBuiltInValues) {
    // Clears the four variables for this test, so the built-in values are read whatever the
    // environment that runs the tests sets.
    const WithoutEnvironment noOverrides({"GLIDEWARD_RAW_FILE_HOST", "GLIDEWARD_REPOSITORY", "GLIDEWARD_EXTRA_CA_FILE",
                                          "GLIDEWARD_HTTPS_DEADLINE_MS"});
    const OnlineEndpoints builtIn = onlineEndpoints();
    EXPECT_EQ(builtIn.rawFileHost, "raw.githubusercontent.com");
    EXPECT_EQ(builtIn.rawFilePort, "443");
    EXPECT_EQ(builtIn.officialRepository, "kelvo/glideward");
    EXPECT_EQ(builtIn.extraCaFile, "");
    EXPECT_EQ(builtIn.phaseDeadline, std::chrono::seconds(30));

    ::setenv("GLIDEWARD_RAW_FILE_HOST", "127.0.0.1:8443", 1);
    ::setenv("GLIDEWARD_REPOSITORY", "test/repo", 1);
    ::setenv("GLIDEWARD_EXTRA_CA_FILE", "/tmp/ca.pem", 1);
    ::setenv("GLIDEWARD_HTTPS_DEADLINE_MS", "1500", 1);
    // No reset happens between the two calls, so onlineEndpoints reads the variables anew on each
    // call.
    const OnlineEndpoints overridden = onlineEndpoints();
    EXPECT_EQ(overridden.rawFileHost, "127.0.0.1");
    EXPECT_EQ(overridden.rawFilePort, "8443");
    EXPECT_EQ(overridden.officialRepository, "test/repo");
    EXPECT_EQ(overridden.extraCaFile, "/tmp/ca.pem");
    // The deadline variable is in milliseconds: "1500" gives 1.5 s in place of the built-in 30 s.
    EXPECT_EQ(overridden.phaseDeadline, std::chrono::milliseconds(1500));

    // 99 is too small, 30001 too large, "1e3" is not plain digits, and the empty and negative
    // texts are refused; each leaves the 30 s deadline.
    for (const char* deadline : {"99", "30001", "1e3", "", "-5"}) {
        ::setenv("GLIDEWARD_HTTPS_DEADLINE_MS", deadline, 1);
        EXPECT_EQ(onlineEndpoints().phaseDeadline, std::chrono::seconds(30)) << deadline;
    }
}

// A host override that is no host (blank, or a port that is none) would send
// every exchange to a name that cannot resolve: it is said in the log, once
// for each value, and the built-in host is used.
TEST(OnlineEndpoints, AHostThatIsNoneIsLoggedAndTheBuiltInHostServes) {
    const WithoutEnvironment noOverride({"GLIDEWARD_RAW_FILE_HOST"});
    for (const char* text : {"127.0.0.1:99999", "host:0", "host:", ":8443", "host:84x3", " ", "\t "}) {
        SCOPED_TRACE(std::string("'") + text + "'");
        EXPECT_FALSE(isHostOverride(text));
        ::setenv("GLIDEWARD_RAW_FILE_HOST", text, 1);
        const std::string line = std::string("GLIDEWARD_RAW_FILE_HOST '") + text +
                                 "' is no host name or host:port with a port from 1 to 65535; "
                                 "using raw.githubusercontent.com:443";
        // The line is counted before and after rather than against a fixed number, so lines left
        // by earlier tests do not count.
        const int before = logLinesWith(line);
        // Three reads of the same value stand for three exchanges, yet the log must grow by one
        // line: the warning is given once per value, not once per read.
        for (int exchange = 0; exchange < 3; ++exchange) {
            const OnlineEndpoints endpoints = onlineEndpoints();
            EXPECT_EQ(endpoints.rawFileHost, "raw.githubusercontent.com");
            EXPECT_EQ(endpoints.rawFilePort, "443");
        }
        EXPECT_EQ(logLinesWith(line), before + 1);
    }
    // These are accepted: "::1" and "a:b:8443" have more than one colon, so they pass as whole
    // host names and are not split.
    for (const char* text : {"127.0.0.1:8443", "localhost", "host:65535", "a:b:8443", "::1"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isHostOverride(text));
    }
}
