// Shared helpers of the profile tests: reading back log lines, and a
// temporary simulator folder that the test runs in.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/HostDatarefs.h"
#include "core/Log.h"
#include "simhost/Host.h"
#include "TestFiles.h"
#include "ui/WindowInstances.h"

// The lines logged since construction, with the look-ups these tests need.
class ProfileLog : public LogWatch {
public:
    bool has(const std::string& fragment) const { return count(fragment) > 0; }
    // Index of the first line holding `fragment` from line `from` on, or -1.
    int indexOf(const std::string& fragment, int from = 0) const {
        const auto all = lines();
        for (std::size_t i = static_cast<std::size_t>(from); i < all.size(); ++i)
            if (all[i].find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::string dump() const {
        std::string text;
        for (const auto& line : lines()) text += line;
        return text;
    }
};

// A fresh headless simulator whose main thread is the test's, serving the
// datarefs the live snapshot starts with (the plug-in's own among them, which
// a running plug-in publishes), as reading a profile re-initialises it.
inline void freshSimulator() {
    hostdata::reset();
    hostdata::defineBuiltinDatarefs();
}

// Ends a test's simulator, with the windows built in it (reading a profile
// may show the welcome window): a window kept past the reset would hold a
// handle the next test's simulator does not know.
inline void endSimulator() {
    destroyWindows();
    hostdata::host().reset();
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { freshSimulator(); }
    void TearDown() override { endSimulator(); }
};

// A fresh headless simulator for each test, in a temporary simulator folder
// that is the working folder (the profile paths are relative to it). The test
// code acts as the plug-in installed in Resources/plugins/Glideward/lin_x64/,
// with the shipped default profile beside lin_x64/.
class SimulatorFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        freshSimulator();
        root = host.makeTemporarySimRoot();
        std::filesystem::create_directories(root / "Output/preferences/Glideward");
        pluginFolder = root / "Resources/plugins/Glideward";
        std::filesystem::create_directories(pluginFolder / "lin_x64");
        std::filesystem::copy_file(std::string(GW_SOURCE_DIR) + "/rules/default_profile.gwcfg",
                                   pluginFolder / "default_profile.gwcfg");
        simhost::InProcessPlugin plugin;
        plugin.filePath = (pluginFolder / "lin_x64/Glideward.xpl").string();
        plugin.name = "Glideward";
        plugin.signature = "kelvo.Glideward";
        host.addInProcessPlugin(plugin);
    }
    void TearDown() override {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
        std::filesystem::current_path(previous);
        endSimulator();
    }

    static constexpr const char* kProfileFolder = "Output/preferences/Glideward/aircraftConfigs";

    simhost::Host& host = simhost::Host::instance();
    std::filesystem::path previous;
    std::filesystem::path root;
    std::filesystem::path pluginFolder;
};
