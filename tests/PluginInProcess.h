// A fixture that runs the whole plug-in in-process in the headless host, where
// a test can also reach its process-wide objects: a fresh host in a temporary
// simulator folder, the components as a new process has them, and the plug-in
// (its entry points linked into the test: LIBS gw_entry_points gw_simhost)
// added and started when the test is ready for it.
// Every test ends without a call off the main thread and without a fault.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "simhost/Host.h"
#include "simhost/HostTest.h"
#include "support/ComponentState.h"

class PluginInProcessTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        gwtest::resetComponents();
    }
    void TearDown() override {
        EXPECT_TRUE(host.offMainThreadCalls().empty());
        EXPECT_TRUE(host.faults().empty());
        HostTest::TearDown();
    }

    // Adds the plug-in where the simulator keeps it and starts it; call as
    // ASSERT_NO_FATAL_FAILURE(startPlugin()).
    void startPlugin() {
        simhost::InProcessPlugin self;
        self.filePath = simRoot + "/Resources/plugins/Glideward/lin_x64/Glideward.xpl";
        self.entryPoints = simhost::EntryPoints::fromProcess();
        plugin = host.addInProcessPlugin(self);
        ASSERT_TRUE(plugin.start());
    }

    simhost::Plugin plugin;
};
