// The fly command refuses bad input with a clear message and a non-zero exit,
// and writes nothing: not the output folder, not in the simulator folder. Its
// flights' summaries say what the plug-in made of them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "TestCertificates.h"
#include "TlsTestServer.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// The command run in `cwd`; `environment` goes before it ("NAME=value ..."),
// and without one the caller names no server of their own (the tests' own
// closed port is not passed on).
Outcome runFly(const std::string& arguments, const fs::path& cwd,
               const std::string& environment = "-u GLIDEWARD_RAW_FILE_HOST") {
    const std::string command =
        "cd '" + cwd.string() + "' && env " + environment + " '" GW_FLY "' " + arguments + " 2>&1";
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
    expectRefused("--airport xgdd --runway 18", "airport XGDD is in a disabled scenery pack");
    expectRefused("--runway 36", "unknown runway 36 at XGAA (runways: 09L 27R 09R 27L 14 32)");
    // An airport alone: the scenario's default runway may not be one of its own.
    expectRefused("--airport XGBB", "scripts/fly: XGBB has no runway 27R, the default runway of ils-landing (at XGAA); "
                                    "choose one of XGBB's with --runway (runways: 04 22); see scripts/fly --help\n");
    expectRefused("--scenario loc-landing --airport xgaa",
                  "scripts/fly: XGAA has no runway 22, the default runway of loc-landing (at XGBB); "
                  "choose one of XGAA's with --runway (runways: 09L 27R 09R 27L 14 32); see scripts/fly --help\n");
    expectRefused("--runway 09R", "runway 09R at XGAA has no ILS");
    expectRefused("--airport XGBB --runway 22", "runway 22 at XGBB has no ILS");  // a localizer alone
    expectRefused("--scenario loc-landing --airport XGAA --runway 27R",
                  "runway 27R at XGAA has an ILS, but loc-landing needs a localizer without glideslope");
    expectRefused("--scenario loc-landing --airport XGAA --runway 09R", "runway 09R at XGAA has no localizer");
    expectRefused("--plugin /nonexistent/Glideward.xpl", "no plug-in file at /nonexistent/Glideward.xpl");
    // A bad argument: its one line, without the usage, as every script answers one.
    for (const auto& [arguments, line] :
         {std::pair{"--scenario loop", "unknown scenario loop (scenarios: ils-landing, "},
          {"--dt 0.25", "--dt takes a frame time from 0.001 to 0.1 seconds, not 0.25; see scripts/fly --help\n"},
          {"--seed -3", "--seed takes a whole number from 0 to 18446744073709551615, not -3; see scripts/fly --help\n"},
          {"--wind 20", "unknown option --wind; see scripts/fly --help\n"}}) {
        const Outcome o = runFly(arguments, work / "cwd");
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_EQ(o.output.rfind(std::string("scripts/fly: ") + line, 0), 0u) << o.output;
        EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
    }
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
                                 "' --scenario visual-landing --dt 0.1",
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

// The simulator folder is never written to: an output folder inside it, by
// its real path, is refused in one line before anything is made.
TEST_F(FlyCommand, RefusesAnOutputFolderInsideTheSimulatorFolder) {
    const fs::path preferences = simRoot / "Output/preferences/Glideward";
    fs::create_directories(preferences / "reports");
    std::ofstream(preferences / "general.cfg") << "{}";
    fs::create_directory_symlink(simRoot / "Output", work / "link");
    before = filesBelow(work);
    const std::string inside = "lies inside the simulator folder " + simRoot.string() +
                               ", which a flight never changes; choose an --out outside it; see scripts/fly --help\n";
    for (const auto& [out, named] : {
             std::pair{(preferences / "out").string(), (preferences / "out").string()},
             {simRoot.string(), simRoot.string()},
             {(simRoot / "Output").string(), (simRoot / "Output").string()},
             {"../sim/new/deeper", (work / "cwd/../sim/new/deeper").string()},
             // Through a link, and through folders it would make on the way out.
             {(work / "link/new").string(), (work / "link/new").string()},
             {(simRoot / "made/../../elsewhere").string(), (simRoot / "made/../../elsewhere").string()},
         }) {
        SCOPED_TRACE(out);
        const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + out + "' --dt 0.1", work / "cwd");
        EXPECT_EQ(o.status, 2) << o.output;
        EXPECT_EQ(o.output, "scripts/fly: the output folder " + named + " " + inside);
        EXPECT_EQ(filesBelow(work), before);
    }
}

TEST_F(FlyCommand, RefusesAnOutputFolderThatHoldsFiles) {
    fs::create_directories(work / "out");
    std::FILE* f = std::fopen((work / "out/keep.txt").c_str(), "w");
    std::fclose(f);
    before = filesBelow(work);
    expectRefused("", "the output folder is not empty");
}

// The first number in the summary's row.
double figureOf(const std::string& output, const std::string& label) {
    std::smatch match;
    const std::regex row("\n  " + label + " +(-?[0-9.]+)");
    if (!std::regex_search(output, match, row)) return NAN;
    return std::stod(match[1]);
}

// The summary names the plug-in as the host loaded it, puts the report's
// figures beside the truth and lists the files the flight left. The same
// flight with automatic saving off says the report was made and shown but
// not saved, and takes its sink rate from what the plug-in published.
TEST_F(FlyCommand, FliesIntoItsFolderOnlyWithOrWithoutSavingTheReport) {
    const std::string flight = "--scenario visual-landing --dt 0.1 --out ";
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' " + flight + "'" + (work / "out").string() + "'",
                             work / "cwd");
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("\nGlideward 1.3.3 flew visual-landing at XGAA runway 27R, seed 1"), std::string::npos)
        << o.output;
    for (const char* row : {"\n  runway           27R ", "\n  touchdowns       1 ", "\n  approach         STABLE\n",
                            "\n  (the plug-in's sink rate is its steepest smoothed vertical speed",
                            "\n  go-around        no ", "\n  report           ", "short-report.png\n",
                            "detailed-report.png\n", "touchdown-indicator.png\n", "truth.json\n",
                            "\n  online services  127.0.0.1:1, a closed port on this machine: nothing was sent "
                            "(the \"HTTP:\" ERROR lines in Log.txt are expected)\n"})
        EXPECT_NE(o.output.find(row), std::string::npos) << row << "\n" << o.output;
    // Without a profile of the simulator folder's, the tool's own flies.
    EXPECT_NE(o.output.find("\n  profile          " GW_SOURCE_DIR
                            "/tools/fly/fixtures/approach-profile.gwcfg (the tool's own)\n"),
              std::string::npos)
        << o.output;
    EXPECT_EQ(o.output.find("report window"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("-0 "), std::string::npos) << o.output;
    for (const char* file : {"trace.csv", "truth.json", "Log.txt", "Output/preferences", "short-report.png"})
        EXPECT_TRUE(fs::exists(work / "out" / file)) << file;
    // The simulator folder and the working folder are as they were.
    std::set<std::string> outside;
    for (const std::string& f : filesBelow(work))
        if (f.rfind("out", 0) != 0) outside.insert(f);
    EXPECT_EQ(outside, before);

    const fs::path preferences = simRoot / "Output/preferences/Glideward";
    fs::create_directories(preferences);
    std::ofstream(preferences / "general.cfg") << R"({"report": {"auto_save": false}})";
    const Outcome unsaved = runFly(
        "--sim-root '" + simRoot.string() + "' " + flight + "'" + (work / "unsaved").string() + "'", work / "cwd");
    ASSERT_EQ(unsaved.status, 0) << unsaved.output;
    for (const char* row :
         {"\n  touchdowns       -  ", "\n  G                -  ",
          "\n  (the plug-in's sink rate is its steepest smoothed vertical speed",
          "\n  report           made and shown, not saved: automatic saving is off in the settings",
          "\n  figures          with no report file, the sink rate is the plug-in's published vertical speed; the "
          "rest of the report is in short-report.png and detailed-report.png\n"})
        EXPECT_NE(unsaved.output.find(row), std::string::npos) << row << "\n" << unsaved.output;
    EXPECT_TRUE(fs::exists(work / "unsaved/short-report.png"));
    EXPECT_FALSE(fs::exists(work / "unsaved/Output/preferences/Glideward/reports"));
    // The same figure as the saved report's (the flights start a few frames
    // apart, as the plug-in's loaders take their time).
    const double savedRate = figureOf(o.output, "sink rate"), publishedRate = figureOf(unsaved.output, "sink rate");
    EXPECT_LT(savedRate, -100) << o.output;
    EXPECT_NEAR(publishedRate, savedRate, 1) << unsaved.output;
    // The line under the table says how much steeper than the truth this
    // flight's figure reads (the table's figures are rounded).
    for (const Outcome* flown : {&o, &unsaved}) {
        std::smatch rates, note;
        ASSERT_TRUE(std::regex_search(flown->output, rates, std::regex("\n  sink rate +(-[0-9]+) fpm +(-[0-9]+) fpm\n")))
            << flown->output;
        ASSERT_TRUE(std::regex_search(flown->output, note,
                                      std::regex("past 1\\.5 s: here ([0-9]+\\.[0-9]) % steeper than the true rate "
                                                 "at contact\\)\n")))
            << flown->output;
        EXPECT_NEAR(std::stod(note[1]), (std::stod(rates[1]) / std::stod(rates[2]) - 1) * 100, 0.6) << flown->output;
    }
}

// A simulator folder's own plug-in files are flown with as a copy: its
// settings count (show mode 0 and automatic saving off: no report pops up
// and none is saved, and the summary says so), its profile of the aircraft
// flies (the summary names it) and stays locked when locked, a link out of
// the folder is left out, and nothing of it changes.
// The caller's own server stands in for the online services, and the
// summary names it.
TEST_F(FlyCommand, FliesWithACopyOfTheSimulatorsPluginFilesAndTheCallersServer) {
    const fs::path preferences = simRoot / "Output/preferences/Glideward";
    fs::create_directories(preferences / "reports");
    fs::create_directories(preferences / "aircraftConfigs");
    const std::string settings = R"({"report": {"show_mode": 0, "auto_save": false}, "show_splashScreen": false})";
    std::ofstream(preferences / "general.cfg") << settings;
    fs::copy_file(GW_SOURCE_DIR "/tools/fly/fixtures/approach-profile.gwcfg",
                  preferences / "aircraftConfigs/A320_by_Glide.gwcfg");
    fs::permissions(preferences / "general.cfg", fs::perms(0444));
    fs::permissions(preferences / "aircraftConfigs/A320_by_Glide.gwcfg", fs::perms(0444));
    fs::create_directory_symlink("../../../..", preferences / "reports/loop");
    before = filesBelow(work);
    gwtest::TlsTestServer server(gwtest::testCertificates().loopback);
    const std::string callersServer = "GLIDEWARD_RAW_FILE_HOST=" + server.hostAndPort() +
                                      " GLIDEWARD_EXTRA_CA_FILE=" + gwtest::testCertificates().trustedCaFile;
    const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --out '" + (work / "out").string() +
                                 "' --scenario Visual-Landing --airport xgaa --runway 27r --dt 0.1",
                             work / "cwd", callersServer);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("Flying with a copy of the plug-in's settings"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("Left out of the copy: reports/loop"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("\nGlideward 1.3.3 flew visual-landing at XGAA runway 27R"), std::string::npos) << o.output;
    for (const char* row : {"\n  report window    none: the settings' report show mode is 0 (never)\n",
                            "\n  report           made, not saved: automatic saving is off in the settings",
                            "\n  figures          with no report file, the sink rate is the plug-in's published "
                            "vertical speed; nothing else of the report was shown or saved\n"})
        EXPECT_NE(o.output.find(row), std::string::npos) << row << "\n" << o.output;
    const fs::path profileFlown = work / "out/Output/preferences/Glideward/aircraftConfigs/A320_by_Glide.gwcfg";
    EXPECT_NE(o.output.find("\n  profile          " + profileFlown.string() + " (the simulator folder's, copied)\n"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("\n  online services  " + server.hostAndPort() +
                            ", as the caller's GLIDEWARD_RAW_FILE_HOST names it\n"),
              std::string::npos)
        << o.output;
    // The plug-in asked the caller's server for the version information.
    std::vector<std::string> targets;
    for (const auto& request : server.received()) targets.push_back(request.target);
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/kelvo/glideward/main/plugin_version.json"), targets.end());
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

// With the report shown only once the runway is vacated (2) or at the gate
// (3), the summary says how the flight ended, as its trace's last row has
// it: climbing away after a touch-and-go, stopped off the runway with the
// engines running after a landing; at the gate the report shows. A go-around
// never touched down: the runway the plug-in published only on the climb is
// shown as published after the lowest point.
TEST_F(FlyCommand, TheSummarySaysHowTheFlightEndedAndWhenTheRunwayWasPublished) {
    const fs::path preferences = simRoot / "Output/preferences/Glideward";
    fs::create_directories(preferences);
    const std::string mode = "\n  report window    none: the settings' report show mode is ";
    const struct {
        const char* scenario;
        int showMode;
        std::vector<std::string> rows;  // regular expressions, each matching a whole line; "!..." when absent
    } cases[] = {
        {"touch-and-go", 2,
         {mode + "2 \\(runway vacated\\), and the flight ended in the air after the touch-and-go, climbing "
                 "through 1[67][0-9][0-9] ft\n",
          "!ended on the runway"}},
        {"touch-and-go", 3,
         {mode + "3 \\(at gate\\), and the flight ended in the air after the touch-and-go, climbing through "
                 "1[67][0-9][0-9] ft\n"}},
        {"ils-landing", 3,
         {mode + "3 \\(at gate\\), and the flight ended off the runway \\(2[0-9][0-9] m from its centre line\\), "
                 "stopped with the engines running\n"}},
        {"ils-landing", 2, {"!report window"}},
        {"taxi-to-gate", 3, {"!report window"}},
        {"go-around", 2,
         {"\n  airport          XGAA \\(after the lowest point\\) +XGAA \\(Glideward Alpha Intl\\)\n",
          "\n  runway           27R \\(after the lowest point\\) +27R\n"
          "  published        climbing through [34][0-9][0-9] ft, after the lowest point of 19[0-9] ft\n",
          "\n  report           none: the aircraft never touched down, and the plug-in reports landings\n",
          "!report window"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + ", show mode " + std::to_string(c.showMode));
        std::ofstream(preferences / "general.cfg") << R"({"report": {"show_mode": )" << c.showMode << "}}";
        const fs::path out = work / (std::string(c.scenario) + "-" + std::to_string(c.showMode));
        const Outcome o = runFly("--sim-root '" + simRoot.string() + "' --scenario " + c.scenario +
                                     " --dt 0.1 --out '" + out.string() + "'",
                                 work / "cwd");
        ASSERT_EQ(o.status, 0) << o.output;
        for (const std::string& row : c.rows) {
            if (row[0] == '!')
                EXPECT_EQ(o.output.find(row.substr(1)), std::string::npos) << row << "\n" << o.output;
            else
                EXPECT_TRUE(std::regex_search(o.output, std::regex(row))) << row << "\n" << o.output;
        }
    }
}
