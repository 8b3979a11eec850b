// The real plug-in in simulator folders that are not as they should be: no
// settings folder, and folders the simulator's user may not write.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PluginTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFile = "./Output/preferences/Glideward/general.cfg";

using PluginBadInput = PluginTest;

// On a first start with no settings folder at all, the plug-in creates the folder and general.cfg,
// reports the created path on stderr, and logs the missing config, online mode, the reset and the
// welcome window before enabling ends.
TEST_F(PluginBadInput, TheFirstStartCreatesTheSettingsFolder) {
    ::testing::internal::CaptureStderr();
    loadEnabled();
    // Capture began before loading, so this holds only what loading and enabling wrote to stderr.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(std::string("Directory Created: ") + kSettingsFile + "\n"), std::string::npos)
        << errors;
    EXPECT_TRUE(fs::exists(fs::path(simRoot) / "Output/preferences/Glideward/general.cfg"));
    EXPECT_TRUE(inOrder({"GeneralConfig does not exist yet", "GW OnlineMode ENABLED", "VA Reset",
                         "Show welcome window(1,1)", "XPluginEnable_end"}));
}

// With the whole Output folder gone, the settings save has nowhere to go, yet start and enable
// must still succeed and log the failed save between the missing-config line and the User ID line.
TEST_F(PluginBadInput, AMissingPreferencesFolderGivesAClearLineAndNoCrash) {
    fs::remove_all(fs::path(simRoot) / "Output");
    simhost::Plugin plugin = load();
    ASSERT_TRUE(plugin.start());
    ASSERT_TRUE(plugin.enable());
    EXPECT_TRUE(inOrder({"GeneralConfig does not exist yet",
                         std::string("[ERROR] Could not save file (") + kSettingsFile + ") : ",
                         "[INFO] User ID = ", "XPluginEnable_end"}));
    // Five seconds let the delayed loops run while the folder is still missing, before the plug-in
    // is stopped.
    host.runFor(5.0);
    plugin.disable();
    plugin.stop();
    // unload returns whatever the plug-in left registered; empty means it removed everything it
    // registered.
    EXPECT_TRUE(plugin.unload().empty());
    // The failed save must not have created the folder itself.
    EXPECT_FALSE(fs::exists(fs::path(simRoot) / "Output"));
}

TEST_F(PluginBadInput, AnUnreadableSettingsFileIsLeftUntouched) {
    const fs::path folder = fs::path(simRoot) / "Output/preferences/Glideward";
    fs::create_directories(folder);
    {
        std::FILE* f = std::fopen((folder / "general.cfg").c_str(), "w");
        // A JSON value cut off in the middle of a keyword, so the load fails while parsing.
        std::fputs("{\"online_mode\": tr", f);
        std::fclose(f);
    }
    loadEnabled();
    EXPECT_TRUE(inOrder({std::string("[ERROR] Could not load file (") + kSettingsFile + ") : ",
                         "[INFO] User ID = 00000000", "XPluginEnable_end"}));
    // Nothing saved yet: the pilot's file is untouched until the first save.
    EXPECT_FALSE(fs::exists(folder / "general.cfg.unreadable"));
}

// Gives the owner write access back (the child took it away) so that the
// copy of the plug-in and the simulator folders do not stay behind.
void removeReadOnlyTree(const fs::path& root) {
    // Errors go into ignored so cleanup never throws; a root that is already gone leaves nothing
    // to do.
    std::error_code ignored;
    if (!fs::exists(root, ignored)) return;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Each directory gets owner_all when the iterator reaches it, before increment opens it, so
    // read-only subfolders can be entered and emptied.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

// Runs the scenario in a child process as an unprivileged user (root writes
// anywhere), with the plug-in's folder and the preferences folder read-only.
// Returns what the child reported; empty when everything held.
std::string runWithoutWriteAccess(const fs::path& root) {
    // The child writes its problems as text, one per line, into the pipe; the parent collects them
    // as the return value.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string problems;
        const auto fail = [&](const std::string& what) { problems += what + "\n"; };
        try {
            const fs::path pluginFolder = root / "Resources/plugins/Glideward/lin_x64";
            // Starting from an empty root keeps leftovers of an earlier run with the same pid out
            // of the scenario.
            fs::remove_all(root);
            fs::create_directories(pluginFolder);
            fs::create_directories(root / "Output/preferences");
            fs::copy_file(GW_PLUGIN_PATH, pluginFolder / "Glideward.xpl");
            // Read and exec for everyone and no write bits: the folders can be listed and entered,
            // but nothing can be created in them.
            const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
            fs::permissions(root, fs::perms::all);  // the simulator writes its Log.txt here
            for (const fs::path& p : {root / "Resources", root / "Resources/plugins",
                                      root / "Resources/plugins/Glideward", pluginFolder,
                                      root / "Output", root / "Output/preferences"})
                fs::permissions(p, readOnly);
            if (::geteuid() == 0) {
                // Supplementary groups and the group are dropped before the user, because after
                // setuid the process may no longer change its groups.
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    fail("could not become an unprivileged user");
            }
            simhost::Host& host = simhost::Host::instance();
            // The host is a process-wide instance, and the child inherits the parent's host state
            // through fork, so it is reset before use.
            host.reset();
            host.setSimRoot(root.string());
            simhost::Plugin plugin = host.loadPlugin((pluginFolder / "Glideward.xpl").string());
            if (!plugin.start()) fail("start failed");
            if (!plugin.enable()) fail("enable failed");
            host.runFor(5.0);
            if (!host.logContains(std::string("[ERROR] Could not save file (") + kSettingsFile + ") : "))
                fail("no line about the failed save");
            if (!host.logContains("[INFO] User ID = ")) fail("no user ID line");
            plugin.disable();
            plugin.stop();
            const simhost::Registrations left = plugin.unload();
            if (!left.empty()) fail("left registered: " + left.describe());
            for (const auto& call : host.offMainThreadCalls()) fail("off the main thread: " + call);
            for (const auto& fault : host.faults()) fail("fault: " + fault);
            // The plug-in must not have created its preferences folder inside the read-only one.
            if (fs::exists(root / "Output/preferences/Glideward")) fail("a folder was created");
        } catch (const std::exception& e) {
            fail(std::string("exception: ") + e.what());
        }
        if (::write(pipeFds[1], problems.data(), problems.size()) < 0) problems.clear();
        ::_exit(problems.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The parent closed its write end first, so read returns 0 once the child has exited and the
    // loop ends.
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Cleanup runs before the outcome is judged, so it happens on every path that reaches here.
    removeReadOnlyTree(root);
    // A child killed by a signal returns its raw status together with whatever report it managed
    // to write.
    if (!WIFEXITED(status)) return "the child crashed (status " + std::to_string(status) + ")\n" + report;
    // A nonzero exit with no report still counts as a failure.
    if (WEXITSTATUS(status) != 0 && report.empty()) return "the child failed";
    return report;
}

TEST_F(PluginBadInput, FoldersWithoutWriteAccessGiveAClearLineAndNoCrash) {
    // The pid in the name keeps concurrently running test processes from sharing a folder.
    const fs::path root = fs::temp_directory_path() / ("gw_readonly_" + std::to_string(::getpid()));
    EXPECT_EQ(runWithoutWriteAccess(root), "");
    EXPECT_FALSE(fs::exists(root)) << "the read-only simulator folder was left behind";
}

}  // namespace
