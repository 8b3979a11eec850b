// The whole plug-in in-process (PluginInProcessTest) for the aircraft B738 by
// Zibo, online, with its repository host a TLS server on 127.0.0.1 that
// answers the version information with an empty document; a test serves the
// profiles it needs and writes the aircraft's profile file.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PluginInProcess.h"
#include "TestCertificates.h"
#include "TestFiles.h"
#include "TlsTestServer.h"
#include "support/ClosedOnlineHost.h"
#include "support/RunHostUntil.h"

class PluginWithRepositoryTest : public PluginInProcessTest {
protected:
    static constexpr const char* kProfileFolder = "Output/preferences/Glideward/aircraftConfigs/";
    static constexpr const char* kProfileFile = "Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg";

    void SetUp() override {
        PluginInProcessTest::SetUp();
        ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        server.serve("/kelvo/glideward/main/plugin_version.json", {200, "{}"});
        std::filesystem::create_directories(kProfileFolder);
        writeFile("Output/preferences/Glideward/general.cfg", "{}");  // online mode on
        host.setText("sim/aircraft/view/acf_ICAO", "B738");
        host.setText("sim/aircraft/view/acf_author", "Zibo");
    }
    void TearDown() override {
        plugin.disable();
        PluginInProcessTest::TearDown();
        gwtest::closeOnlineHost();
        ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
    }

    // Lets the simulator run, a tenth of a second at a time, until the
    // condition holds (the network works in real time); false after a minute.
    template <typename Condition>
    bool runUntil(Condition condition) {
        return gwtest::runHostUntil(host, condition, {0.1, std::chrono::milliseconds(2), std::chrono::seconds(60)});
    }

    // How many lines of the simulator's log hold the text.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : host.logLines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    gwtest::TlsTestServer server{gwtest::testCertificates().loopback};
};
