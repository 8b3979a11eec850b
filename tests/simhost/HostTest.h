// A test fixture for anything that runs in the host: a fresh host in a
// temporary simulator folder (the working folder during the test), and
// helpers to load plug-ins and read the log. Include as "simhost/HostTest.h".
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XPLMDisplay.h"
#include "simhost/Host.h"

// Creation parameters of a window at a rectangle: decorated, in the
// floating-windows layer, no callbacks yet (a test adds its own).
inline XPLMCreateWindow_t windowParams(int left, int top, int right, int bottom, bool visible, void* refcon) {
    XPLMCreateWindow_t params{};
    params.structSize = sizeof params;
    params.left = left;
    params.top = top;
    params.right = right;
    params.bottom = bottom;
    params.visible = visible;
    params.refcon = refcon;
    params.decorateAsFloatingWindow = xplm_WindowDecorationRoundRectangle;
    params.layer = xplm_WindowLayerFloatingWindows;
    return params;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        simRoot = host.makeTemporarySimRoot();
    }
    void TearDown() override { host.reset(); }

    // The log lines that start with the given text, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : host.logLines())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    simhost::Plugin loadStartedProbe(const char* path) {
        simhost::Plugin plugin = host.loadPlugin(path);
        EXPECT_TRUE(plugin.start());
        return plugin;
    }

    simhost::Plugin loadEnabledProbe(const char* path) {
        simhost::Plugin plugin = loadStartedProbe(path);
        EXPECT_TRUE(plugin.enable());
        return plugin;
    }

    simhost::Host& host = simhost::Host::instance();
    std::string simRoot;
};
