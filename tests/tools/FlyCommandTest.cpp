// The fly command refuses bad input with a clear message and a non-zero exit,
// and writes nothing: not the output folder, not in the simulator folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome runFly(const std::string& arguments, const fs::path& cwd) {
    const std::string command = "cd '" + cwd.string() + "' && '" GW_FLY "' " + arguments + " 2>&1";
    Outcome outcome;
    std::FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) outcome.output += buffer.data();
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Every file below a folder, as relative paths.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

class FlyCommand : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/glideward-fly-cli-XXXXXX";
        work = mkdtemp(pattern);
        simRoot = work / "sim";
        fs::copy(GW_FIXTURES_DIR "/sim", simRoot, fs::copy_options::recursive);
        fs::create_directories(work / "cwd");
        before = filesBelow(work);
    }
    void TearDown() override { fs::remove_all(work); }

    void expectRefused(const std::string& arguments, const std::string& message) {
        const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() + "' " +
                                     arguments,
                                 work / "cwd");
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find(message), std::string::npos) << o.output;
        EXPECT_EQ(filesBelow(work), before) << arguments;
    }

    fs::path work, simRoot;
    std::set<std::string> before;
};

}  // namespace

TEST_F(FlyCommand, RefusesBadInputWithoutWritingAnything) {
    expectRefused("--airport XZZZ", "unknown airport XZZZ");
    expectRefused("--runway 36", "unknown runway 36 at XGAA (runways: 09L 27R 09R 27L 14 32)");
    expectRefused("--runway 09R", "runway 09R at XGAA has no ILS");
    expectRefused("--airport XGBB --runway 22", "runway 22 at XGBB has no ILS");  // a localizer alone
    expectRefused("--scenario loc-landing --airport XGAA --runway 27R",
                  "runway 27R at XGAA has an ILS, but loc-landing needs a localizer without glideslope");
    expectRefused("--scenario loc-landing --airport XGAA --runway 09R", "runway 09R at XGAA has no localizer");
    expectRefused("--scenario loop", "unknown scenario loop");
    expectRefused("--dt 0", "--dt needs a frame time");
    expectRefused("--seed -3", "--seed needs a whole number");
    expectRefused("--wind 20", "unknown option --wind");
    expectRefused("--plugin /nonexistent/Glideward.xpl", "no plug-in file at /nonexistent/Glideward.xpl");
}

// A file that is no plug-in is found out when it is loaded: the folder made
// for the flight goes again, whether the tool made it or it was empty.
TEST_F(FlyCommand, APluginFileThatIsNoPluginLeavesNoFolder) {
    const fs::path notAPlugin = work / "Glideward.xpl";
    std::ofstream(notAPlugin) << "not a shared object\n";
    before = filesBelow(work);
    expectRefused("--scenario visual-landing --plugin '" + notAPlugin.string() + "'",
                  "cannot load plug-in " + notAPlugin.string());
    fs::create_directories(work / "out");
    before = filesBelow(work);
    expectRefused("--scenario visual-landing --plugin '" + notAPlugin.string() + "'", "cannot load plug-in");
}

TEST_F(FlyCommand, RefusesAFolderWithoutNavigationFiles) {
    fs::remove_all(simRoot / "Resources");
    fs::remove_all(simRoot / "Custom Scenery");
    before = filesBelow(work);
    expectRefused("", "no navigation files in");
}

// Runway rows whose numbers are not numbers, or out of range, are not flown.
TEST_F(FlyCommand, RefusesRunwaysWithUnusableGeometry) {
    const fs::path pack = simRoot / "Custom Scenery/Broken Numbers/Earth nav data";
    fs::create_directories(pack);
    std::ofstream(pack / "apt.dat") << "I\n1100 Glideward test fixture\n\n"
                                       "1 100 0 0 XGNN Broken Numbers\n"
                                       "100 30.00 2 0 0.25 0 2 0 04 nan 10.12 0.00 0.00 2 0 0 1 "
                                       "22 45.59 10.13 0.00 0.00 2 0 0 1\n"
                                       "100 30.00 2 0 0.25 0 2 0 09 45.60 10.12 0.00 0.00 2 0 0 1 "
                                       "27 95.60 10.14 0.00 0.00 2 0 0 1\n"
                                       "100 inf 2 0 0.25 0 2 0 18 45.61 10.12 0.00 0.00 2 0 0 1 "
                                       "36 45.60 10.12 0.00 0.00 2 0 0 1\n"
                                       "99\n";
    std::ofstream(simRoot / "Custom Scenery/scenery_packs.ini", std::ios::app)
        << "SCENERY_PACK Custom Scenery/Broken Numbers/\n";
    before = filesBelow(work);
    for (const char* runway : {"04", "09", "18"}) {
        SCOPED_TRACE(runway);
        const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                     "' --scenario visual-landing --airport XGNN --runway " + runway,
                                 work / "cwd");
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_NE(o.output.find("XGNN"), std::string::npos) << o.output;
        EXPECT_EQ(o.output.find("Flying"), std::string::npos) << o.output;
        EXPECT_EQ(filesBelow(work), before);
    }
}

// Navigation files that are not regular files (a FIFO would block a reader,
// a device never ends) are refused or skipped, never waited on.
TEST_F(FlyCommand, ReadsNavigationFromRegularFilesOnly) {
    const fs::path navaids = simRoot / "Resources/default data/earth_nav.dat";
    fs::remove(navaids);
    ASSERT_EQ(mkfifo(navaids.c_str(), 0600), 0);
    before = filesBelow(work);
    expectRefused("", "no navaid file in");
    fs::remove(navaids);
    fs::create_symlink("/dev/urandom", navaids);
    before = filesBelow(work);
    expectRefused("", "no navaid file in");
    // A scenery pack's airport file that is a FIFO is skipped: the flight goes on.
    fs::remove(navaids);
    fs::copy_file(GW_FIXTURES_DIR "/sim/Resources/default data/earth_nav.dat", navaids);
    const fs::path airports = simRoot / "Custom Scenery/Regional Fields/Earth nav data/apt.dat";
    fs::remove(airports);
    ASSERT_EQ(mkfifo(airports.c_str(), 0600), 0);
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                 "' --scenario visual-landing --dt 0.5",
                             work / "cwd");
    EXPECT_EQ(o.status, 0) << o.output;
}

TEST_F(FlyCommand, ListsTheScenarios) {
    const Outcome list = runFly("--list", work / "cwd");
    EXPECT_EQ(list.status, 0);
    const Outcome help = runFly("--help", work / "cwd");
    for (const char* name : {"ils-landing", "loc-landing", "visual-landing", "fast-approach", "crosswind", "bounce",
                             "touch-and-go", "go-around", "taxi-to-gate"}) {
        EXPECT_NE(("\n" + list.output).find(std::string("\n") + name + " "), std::string::npos) << name << "\n" << list.output;
        EXPECT_NE(help.output.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 9) << list.output;
}

TEST_F(FlyCommand, RefusesAnOutputFolderThatHoldsFiles) {
    fs::create_directories(work / "out");
    std::FILE* f = std::fopen((work / "out/keep.txt").c_str(), "w");
    std::fclose(f);
    before = filesBelow(work);
    expectRefused("", "the output folder is not empty");
}

// The summary names the plug-in as the host loaded it, puts the report's
// figures beside the truth and lists the files the flight left.
TEST_F(FlyCommand, FliesIntoItsFolderOnly) {
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                 "' --scenario visual-landing --dt 0.1",
                             work / "cwd");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("\nGlideward 1.3.3 flew visual-landing at XGAA runway 27R, seed 1"), std::string::npos)
        << o.output;
    for (const char* row : {"\n  runway           27R ", "\n  touchdowns       1 ", "\n  approach         STABLE",
                            "\n  go-around        no ", "\n  report           ", "short-report.png\n",
                            "detailed-report.png\n", "touchdown-indicator.png\n", "truth.json\n",
                            "\n  online services  127.0.0.1:1, a closed port on this machine: nothing was sent\n"})
        EXPECT_NE(o.output.find(row), std::string::npos) << row << "\n" << o.output;
    EXPECT_EQ(o.output.find("-0 "), std::string::npos) << o.output;
    for (const char* file : {"trace.csv", "truth.json", "Log.txt", "Output/preferences", "short-report.png"})
        EXPECT_TRUE(fs::exists(work / "out" / file)) << file;
    // The simulator folder and the working folder are as they were.
    std::set<std::string> outside;
    for (const std::string& f : filesBelow(work))
        if (f.rfind("out", 0) != 0) outside.insert(f);
    EXPECT_EQ(outside, before);
}

// A simulator folder's own plug-in files are flown with as a copy: its
// settings count (show mode 0: no report pops up, and the summary says so),
// a locked profile stays locked, a link out of the folder is left out, and
// nothing of it changes.
TEST_F(FlyCommand, FliesWithACopyOfTheSimulatorsPluginFiles) {
    const fs::path preferences = simRoot / "Output/preferences/Glideward";
    fs::create_directories(preferences / "reports");
    fs::create_directories(preferences / "aircraftConfigs");
    const std::string settings = R"({"report": {"show_mode": 0}, "show_splashScreen": false})";
    std::ofstream(preferences / "general.cfg") << settings;
    fs::copy_file(GW_SOURCE_DIR "/tools/fly/fixtures/approach-profile.gwcfg",
                  preferences / "aircraftConfigs/A320_by_Glide.gwcfg");
    fs::permissions(preferences / "general.cfg", fs::perms(0444));
    fs::permissions(preferences / "aircraftConfigs/A320_by_Glide.gwcfg", fs::perms(0444));
    fs::create_directory_symlink("../../../..", preferences / "reports/loop");
    before = filesBelow(work);
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                 "' --scenario visual-landing --airport xgaa --runway 27r --dt 0.25",
                             work / "cwd");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("Flying with a copy of the plug-in's settings"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("Left out of the copy: reports/loop"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("\nGlideward 1.3.3 flew visual-landing at XGAA runway 27R"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("\n  report window    none: the settings' report show mode is 0 (never)\n"),
              std::string::npos)
        << o.output;
    EXPECT_FALSE(fs::exists(work / "out/short-report.png"));
    EXPECT_TRUE(fs::exists(work / "out/touchdown-indicator.png"));
    struct stat profile;
    ASSERT_EQ(::stat((work / "out/Output/preferences/Glideward/aircraftConfigs/A320_by_Glide.gwcfg").c_str(), &profile), 0);
    EXPECT_EQ(profile.st_mode & 0777, 0444u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "out/Output/preferences/Glideward/reports/loop")));
    std::ifstream original(preferences / "general.cfg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}), settings);
    std::set<std::string> outside;
    for (const std::string& f : filesBelow(work))
        if (f.rfind("out", 0) != 0) outside.insert(f);
    EXPECT_EQ(outside, before);
}
