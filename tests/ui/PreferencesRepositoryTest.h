// The settings window against a TLS server on 127.0.0.1 that stands in for the
// repository host: the plug-in asks it for the repository's files and trusts
// its CA, online mode is on and the aircraft's profile does not update
// itself; the request queue is stopped after each test.
#pragma once
#include <cstdlib>

#include "PreferencesTestSupport.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "support/ClosedOnlineHost.h"

class PreferencesRepositoryTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
        writeSettings({{"online_mode", true}});
        writeProfile({{"autoUpdate", false}});
    }
    void TearDown() override {
        ManagedSendHTTP::Instance()->stop();
        PreferencesTest::TearDown();
        ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
        gwtest::closeOnlineHost();
    }

    gwtest::TlsTestServer server{gwtest::testCertificates().loopback};
};
