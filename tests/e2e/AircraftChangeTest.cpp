// The real plug-in noticing an aircraft change in the host: it reads that
// aircraft's profile file, or writes the default one for a new aircraft, and
// starts recording for an enabled profile only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PluginTestSupport.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {
// Profile files are named after the ICAO code and only the author's first five characters, so the
// author "Abcdefgh" gives "A320_by_Abcde.gwcfg".
const std::string kProfiles = "Output/preferences/Glideward/aircraftConfigs/";

// The default profile the plug-in ships, as saved for one aircraft.
std::string defaultProfileFor(const std::string& icao, const std::string& author) {
    // The shipped default sits two folders above the built plug-in file that GW_PLUGIN_PATH names.
    const fs::path shipped =
        fs::path(GW_PLUGIN_PATH).parent_path().parent_path() / "default_profile.gwcfg";
    // ordered_json keeps the shipped key order, so the expected text matches only if the plug-in
    // writes the same keys, in the same order, with a four-space indent.
    ordered_json profile = ordered_json::parse(readFile(shipped));
    profile["acf"]["icao"] = icao;
    profile["acf"]["author"] = author;
    return profile.dump(4);
}

using AircraftChange = PluginTest;
}  // namespace

TEST_F(AircraftChange, ANewAircraftGetsTheDefaultProfileAndIsRecorded) {
    fs::create_directories("Output/preferences/Glideward");
    std::ofstream("Output/preferences/Glideward/general.cfg") << "{}";  // not a first start
    // No profile exists yet and the settings file is present, so this aircraft takes the
    // default-profile path without the first-start handling.
    loadAircraft("A320", "Abcdefgh");
    loadEnabled();
    // Running 3.9 s, then 0.2 s, brackets the 4 s mark: at 3.9 s nothing is written, and at 4.1 s
    // the file must exist.
    host.runFor(3.9);
    EXPECT_FALSE(fs::exists(kProfiles + "A320_by_Abcde.gwcfg"));  // the loop starts after 4 s

    host.runFor(0.2);
    EXPECT_EQ(readFile(kProfiles + "A320_by_Abcde.gwcfg"), defaultProfileFor("A320", "Abcdefgh"));
    // The empty name before the arrow, "_by_", is the previous aircraft when none was loaded yet.
    EXPECT_TRUE(inOrder(
        {"[INFO] Aircraft change detected:_by_->A320_by_Abcdefgh;",
         "[DEBUG] LoadFile(./Output/preferences/Glideward/aircraftConfigs/A320_by_Abcde.gwcfg)",
         "[INFO] AircraftConfig does not exist yet", "[INFO] Loaded default profile successfully.",
         "[DEBUG] Show welcome window(0,1)", "[DEBUG] setAircraftEnable(true)"}));
    // The shipped default fits any aircraft: no mismatch, nothing missing or unsaved.
    for (const char* fault : {"missmatch", "Default profile not found", "Could not load default",
                              "Could not save file", "Could not load file"})
        EXPECT_EQ(count(fault), 0) << fault;

    // With the same aircraft still loaded, five more seconds must not log a second change, so only
    // a differing aircraft name counts as a change.
    host.runFor(5.0);  // nothing changes: nothing happens again
    EXPECT_EQ(count("Aircraft change detected"), 1);
}

// A disabled profile is read but neither enables recording nor is replaced by the default, so its
// bytes stay exactly as stored.
TEST_F(AircraftChange, AnExistingProfileIsReadAndADisabledOneIsNotRecorded) {
    fs::create_directories(kProfiles);
    const std::string stored = R"({"enabled": false, "acf": {"icao": "B738", "author": "Zibo"},
                                   "speed": {"taxi": 12}, "checkHeights": [], "requirementGroups": []})";
    std::ofstream(kProfiles + "B738_by_Zibo.gwcfg") << stored;
    loadAircraft("B738", "Zibo");
    loadEnabled();
    host.runFor(4.5);
    EXPECT_TRUE(inOrder({"[INFO] Aircraft change detected:_by_->B738_by_Zibo;",
                         "[INFO] Glideaward is disabled for this aircraft (B738)."}));
    EXPECT_EQ(count("setAircraftEnable(true)"), 0);
    EXPECT_EQ(count("default profile"), 0);
    EXPECT_EQ(readFile(kProfiles + "B738_by_Zibo.gwcfg"), stored);
}

TEST_F(AircraftChange, SwitchingAircraftInFlightReadsTheNewOnesFile) {
    fs::create_directories(kProfiles);
    // This stored profile holds only a speed, yet it is used as it stands: its bytes survive, and
    // the default is loaded only once, for the A320.
    std::ofstream(kProfiles + "B738_by_Zibo.gwcfg") << R"({"speed": {"taxi": 12}})";
    loadAircraft("A320", "Abcdefgh");
    loadEnabled();
    host.runFor(4.5);
    loadAircraft("B738", "Zibo");
    host.runFor(1.0);
    EXPECT_TRUE(inOrder(
        {"[INFO] Aircraft change detected:_by_->A320_by_Abcdefgh;",
         "[DEBUG] setAircraftEnable(true)",
         "[INFO] Aircraft change detected:A320_by_Abcdefgh->B738_by_Zibo;",
         "[DEBUG] LoadFile(./Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg)",
         "[DEBUG] setAircraftEnable(true)"}));
    EXPECT_EQ(count("Loaded default profile successfully."), 1);  // for the A320 only
    EXPECT_EQ(readFile(kProfiles + "B738_by_Zibo.gwcfg"), R"({"speed": {"taxi": 12}})");
    EXPECT_TRUE(fs::exists(kProfiles + "A320_by_Abcde.gwcfg"));
}

// The replacement dataref is undefined at the 4 s change and defined only at 34.5 s, so the
// profile must apply at once and take the dataref later without reapplying.
TEST_F(AircraftChange, AProfileWhoseReplacementIsNotPublishedYetIsAppliedAndRecordsAtOnce) {
    // The aircraft's own plug-in publishes its altitude dataref only later.
    fs::create_directories(kProfiles);
    std::ofstream(kProfiles + "A320_by_Abcde.gwcfg")
        << R"({"replace_dref": [{"old": "sim/flightmodel/position/y_agl", "new": "a320/agl"}],
               "checkHeights": [{"name": "Visual", "height": 500}]})";
    loadAircraft("A320", "Abcdefgh");
    loadEnabled();
    // runUntil turns an absolute simulated time into a duration from elapsedSeconds, so the marks
    // below read as times since load.
    const auto runUntil = [&](double t) { host.runFor(t - host.elapsedSeconds()); };
    const std::string taken =
        "[INFO] Live snapshot takes the dataref published since its profile was applied: 'a320/agl'";
    // Before the aircraft change, the check-height list still holds the built-in default.
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"AUTO", "Default (1000 ft)"}));

    runUntil(4.5);  // the aircraft change at 4 s
    EXPECT_EQ(count("setAircraftEnable(true)"), 1);
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"AUTO", "Visual (500 ft)"}));
    EXPECT_EQ(count("[ERROR] Dataref not found (ManagedDataref):a320/agl"), 1);
    EXPECT_EQ(count("AircraftConfig::download: No download"), 2);  // the profile and the official copy

    // Up to 34.5 s the dataref is still undefined, so nothing can have been taken yet.
    runUntil(34.5);
    EXPECT_EQ(count(taken), 0);
    host.defineDataRef("a320/agl", 2);
    runUntil(35.5);  // the main loop's check each second takes it
    EXPECT_EQ(count(taken), 1);

    // Until 400 s, every count stays where it was: one lookup error, one take, one enable and no
    // reload or second download.
    runUntil(400.0);
    EXPECT_EQ(count("Dataref not found"), 1);
    EXPECT_EQ(count(taken), 1);
    EXPECT_EQ(count("setAircraftEnable(true)"), 1);
    EXPECT_EQ(count("Could not apply the aircraft profile"), 0);
    EXPECT_EQ(count("Retry without download"), 0);
    EXPECT_EQ(count("AircraftConfig::download: No download"), 2);
    EXPECT_EQ(count("Aircraft change detected"), 1);
    EXPECT_EQ(count("AircraftConfig changes detected"), 0);
    EXPECT_EQ(checkHeightItems(), (std::vector<std::string>{"AUTO", "Visual (500 ft)"}));
    EXPECT_EQ(count("Exception in"), 0);
    EXPECT_EQ(count("default profile"), 0);  // the pilot's file was never replaced
}

// A disabled profile naming an unknown dataref keeps its file, and no ".rejected" copy is made.
TEST_F(AircraftChange, ADisabledProfileWithAnUnknownReplacementKeepsItsFile) {
    fs::create_directories(kProfiles);
    const std::string stored =
        R"({"enabled": false, "replace_dref": [{"old": "sim/flightmodel/position/y_agl", "new": "a320/agl"}]})";
    std::ofstream(kProfiles + "A320_by_Abcde.gwcfg") << stored;
    loadAircraft("A320", "Abcdefgh");
    loadEnabled();
    host.runFor(30.0);
    EXPECT_EQ(count("[INFO] Glideaward is disabled for this aircraft (A320)."), 1);
    EXPECT_EQ(count("Could not apply"), 0);
    EXPECT_EQ(count("default profile"), 0);
    EXPECT_EQ(readFile(kProfiles + "A320_by_Abcde.gwcfg"), stored);
    EXPECT_FALSE(fs::exists(kProfiles + "A320_by_Abcde.gwcfg.rejected"));
}
