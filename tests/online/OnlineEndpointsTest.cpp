// Where the online sources are: built-in values and the environment's overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScopedEnvironment.h"
#include "online/OnlineEndpoints.h"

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
    const OnlineEndpoints overridden = onlineEndpoints();
    EXPECT_EQ(overridden.rawFileHost, "127.0.0.1");
    EXPECT_EQ(overridden.rawFilePort, "8443");
    EXPECT_EQ(overridden.officialRepository, "test/repo");
    EXPECT_EQ(overridden.extraCaFile, "/tmp/ca.pem");
    EXPECT_EQ(overridden.phaseDeadline, std::chrono::milliseconds(1500));

    for (const char* deadline : {"99", "30001", "1e3", "", "-5"}) {
        ::setenv("GLIDEWARD_HTTPS_DEADLINE_MS", deadline, 1);
        EXPECT_EQ(onlineEndpoints().phaseDeadline, std::chrono::seconds(30)) << deadline;
    }
}
