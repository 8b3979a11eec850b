// The simulator's folder: prepared, entered, with a fresh Log.txt per session.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostTest.h"
#include "XPLMUtilities.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

using SimRootTest = HostTest;

TEST_F(SimRootTest, SettingTheFolderPreparesItEntersItAndStartsAFreshLog) {
    const fs::path root = fs::path(simRoot) / "X-Plane 12";
    // A stray file one level above the new folder, which preparing that folder must not disturb.
    std::ofstream(fs::path(simRoot) / "old.txt") << "x";
    fs::create_directories(root);
    // A log left by an earlier session, which setting the folder must replace.
    std::ofstream(root / "Log.txt") << "last session\n";

    host.setSimRoot(root.string());
    EXPECT_EQ(host.simRoot(), root.string());
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_TRUE(fs::is_directory(root / "Output/preferences"));
    EXPECT_TRUE(fs::is_directory(root / "Resources/plugins"));
    XPLMDebugString("first line\n");
    // The previous contents are gone, so the new log holds only this session's line.
    EXPECT_EQ(readFile(root / "Log.txt"), "first line\n");

    // Paths relative to the old folder resolve against it.
    host.setSimRoot("..");
    // ".." is taken relative to the current folder, which is root, leading back to simRoot.
    EXPECT_EQ(fs::current_path(), fs::path(simRoot));
}

TEST_F(SimRootTest, TheFolderHasTheSimulatorsFontWhenTheSystemHasIt) {
    const fs::path systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(systemFont)) GTEST_SKIP() << "no " << systemFont;
    const fs::path font = fs::path(simRoot) / "Resources/fonts/DejaVuSans.ttf";
    // The prepared folder already holds a copy matching the system font's size.
    EXPECT_EQ(fs::file_size(font), fs::file_size(systemFont));

    // A folder that has its own font keeps it.
    fs::remove(font);
    std::ofstream(font) << "own font";
    // Preparing the same folder again must leave the existing font file untouched.
    host.setSimRoot(simRoot);
    EXPECT_EQ(readFile(font), "own font");

    // A folder where the font cannot go is still a simulator folder.
    const fs::path blocked = fs::path(simRoot) / "blocked";
    fs::create_directories(blocked / "Resources");
    // A file named fonts blocks the fonts folder, so the copy cannot succeed, yet setting the
    // folder must not throw.
    std::ofstream(blocked / "Resources/fonts") << "a file, not a folder";
    EXPECT_NO_THROW(host.setSimRoot(blocked.string()));
    EXPECT_EQ(host.simRoot(), blocked.string());
}

TEST_F(SimRootTest, ResetRemovesTemporaryFoldersAndLeavesThemFirst) {
    const std::string root = simRoot;
    ASSERT_EQ(fs::current_path(), fs::path(root));
    // The temporary folder is deleted after the process has left it, so the current directory is
    // still valid afterwards.
    host.reset();
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(host.simRoot().empty());
    std::error_code error;
    EXPECT_FALSE(fs::current_path(error).empty()) << error.message();
    XPLMDebugString("kept in memory without a folder\n");
    // With no folder, log lines are still kept in memory and can be searched.
    EXPECT_TRUE(host.logContains("kept in memory without a folder"));
}

}  // namespace
