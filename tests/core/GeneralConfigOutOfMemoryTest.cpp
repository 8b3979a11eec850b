// The general settings when the memory runs out while loading applies the
// virtual airline's repository (its setter queues the version download): the
// user ID stored in the file stays, nothing is rewritten, and the failure is
// logged. This executable replaces the allocation functions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "FailingAllocations.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "simhost/Host.h"
#include "ui/WelcomeWindow.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

const std::string kStoredID = "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f";

bool logged(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const std::string& line : log_vector)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(GeneralConfigOutOfMemory, ASetterThatFailsWhileLoadingKeepsTheStoredUserID) {
    simhost::Host::instance().reset();
    const fs::path dir = fs::temp_directory_path() / ("gw_settings_oom_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "general.cfg";
    // The version download's target is "/" + repository + "/main/plugin_version.json",
    // built in two growing steps: with a repository this long its second
    // buffer, of 2 * 300 + 3 bytes, is an allocation nothing else makes.
    const std::string repository = "airline/" + std::string(292, 'p');
    const std::string content = "{\"online_mode\": false, \"dev_mode\": true, \"va\": {\"github\": \"" +
                                repository + "\"}, \"userID\": \"" + kStoredID + "\"}";
    std::ofstream(file) << content;
    GeneralConfig& settings = *GeneralConfig::Instance();
    settings.init(file.string());

    failing_allocations::armForSize(2 * repository.size() + 3);
    const bool loaded = settings.load();
    failing_allocations::disarm();

    ASSERT_TRUE(failing_allocations::failed) << "the download's target is built otherwise now";
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(logged("[DEBUG] VA Set"));
    EXPECT_TRUE(logged("[ERROR] Could not process GeneralConfig"));
    EXPECT_EQ(settings.getUserIDString(), kStoredID);
    EXPECT_TRUE(settings.devMode);  // read before the failure
    EXPECT_FALSE(WelcomeWindow::Instance()->GetVisible());
    EXPECT_EQ(readFile(file), content);
    fs::remove_all(dir);
}

}  // namespace
