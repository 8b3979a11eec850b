// Shared fixture of the end-to-end tests: the real Glideward.xpl loaded by the
// headless host in a fresh simulator folder, and readers of its log.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InOrder.h"
#include "simhost/Host.h"

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.reset();
        simRoot = host.makeTemporarySimRoot();
    }
    void TearDown() override {
        // No SDK call off the simulator's main thread, no exception into the host.
        EXPECT_EQ(host.offMainThreadCalls(), std::vector<std::string>{});
        EXPECT_EQ(host.faults(), std::vector<std::string>{});
        host.reset();
    }

    simhost::Plugin load() { return host.loadPlugin(GW_PLUGIN_PATH); }

    simhost::Plugin loadStarted() {
        simhost::Plugin plugin = load();
        EXPECT_TRUE(plugin.start());
        return plugin;
    }

    simhost::Plugin loadEnabled() {
        simhost::Plugin plugin = loadStarted();
        EXPECT_TRUE(plugin.enable());
        return plugin;
    }

    // The plug-in's log lines with the time and product fields removed:
    // "[DEBUG] XPluginStart_begin".
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const std::string& line : host.logLines()) {
            const auto at = line.find(" Glideward [");
            if (at != std::string::npos) result.push_back(line.substr(at + 11));
        }
        return result;
    }

    // Each text is found in a later message than the one before it.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& texts) const {
        return gwtest::inOrder(messages(), texts);
    }

    // The simulator now has this aircraft loaded.
    void loadAircraft(const std::string& icao, const std::string& author) {
        host.setText("sim/aircraft/view/acf_ICAO", icao);
        host.setText("sim/aircraft/view/acf_author", author);
    }

    // The items of the plug-in's check-height menu, separators left out.
    std::vector<std::string> checkHeightItems() const {
        std::vector<std::string> names;
        if (const auto menu = host.menu({"Plugins", "Glideward", "Active check height"}))
            for (const auto& item : menu->items)
                if (!item.separator) names.push_back(item.name);
        return names;
    }

    int count(const std::string& text) const {
        int n = 0;
        for (const auto& m : messages())
            if (m.find(text) != std::string::npos) ++n;
        return n;
    }

    simhost::Host& host = simhost::Host::instance();
    std::string simRoot;
};
