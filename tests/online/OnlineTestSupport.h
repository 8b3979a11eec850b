// What the tests of the online layer share: the headless host with this test
// as the plug-in (in a temporary simulator folder that is the working
// folder), the components as new around each test, the TLS test server's
// CA trusted, and a way to let the simulator run until a worker's exchange
// (real time) has ended.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "RequestQueueAccess.h"
#include "TestCertificates.h"
#include "TlsTestServer.h"
#include "core/HostDatarefs.h"
#include "core/SimulatorThread.h"
#include "online/ManagedSendHTTP.h"
#include "simhost/Host.h"
#include "support/ClosedOnlineHost.h"
#include "support/ComponentState.h"
#include "support/RunHostUntil.h"

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        // Reading a profile re-initialises the live snapshot from these.
        hostdata::defineBuiltinDatarefs();
        host().makeTemporarySimRoot();
        simhost::InProcessPlugin self;
        self.name = "Glideward";
        plugin = host().addInProcessPlugin(self);
        ::setenv("GLIDEWARD_EXTRA_CA_FILE", gwtest::testCertificates().trustedCaFile.c_str(), 1);
        gwtest::resetComponents();
    }
    void TearDown() override {
        queue()->stop();
        gwtest::resetComponents();
        ::unsetenv("GLIDEWARD_EXTRA_CA_FILE");
        EXPECT_TRUE(host().offMainThreadCalls().empty());
        EXPECT_TRUE(host().faults().empty());
        host().reset();
    }

    static simhost::Host& host() { return simhost::Host::instance(); }
    static ManagedSendHTTP* queue() { return ManagedSendHTTP::Instance(); }

    static void forgetRequests() { RequestQueueAccess::clear(); }
    static std::size_t queued() { return RequestQueueAccess::queuedCount(); }
    static std::optional<std::string> result(int id) { return RequestQueueAccess::result(id); }

    // Runs the simulator frame by frame until `done` holds, sleeping a little
    // between frames so that the network worker (real time) gets along; false
    // when it does not hold within `realSeconds`.
    static bool runUntil(const std::function<bool()>& done, double realSeconds = 20.0) {
        const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(realSeconds));
        return gwtest::runHostUntil(host(), done, {gwtest::kFrameByFrame, std::chrono::milliseconds(1), limit});
    }

    simhost::Plugin plugin;
};

// The repository host served by a TLS test server.
class RepositoryTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ::setenv("GLIDEWARD_RAW_FILE_HOST", server.hostAndPort().c_str(), 1);
    }
    void TearDown() override {
        queue()->stop();  // no worker reads the environment while it changes
        gwtest::closeOnlineHost();
        OnlineTest::TearDown();
    }

    gwtest::TlsTestServer server{gwtest::testCertificates().loopback};
};
