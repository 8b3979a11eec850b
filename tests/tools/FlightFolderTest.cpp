// The fly tool's work around a flight, on real files: the copy of a pilot's
// preferences folder, the flight's settings, the runway looked up as a person
// types it, and the summary's verdict and notes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "TestFiles.h"
#include "Unprivileged.h"
#include "tools/fly/Airfields.h"
#include "tools/fly/SimFolder.h"
#include "tools/fly/Summary.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class FlightFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/glideward-flight-folder-XXXXXX";
        work = mkdtemp(pattern);
        sim = work / "sim";
        preferences = sim / fly::kPreferencesEntry;
        out = work / "out";
        fs::create_directories(preferences / "aircraftConfigs");
        fs::create_directories(out);
    }
    void TearDown() override {
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(work);
    }

    // Every entry below a folder, as relative paths (links not followed).
    static std::set<std::string> entriesBelow(const fs::path& folder) {
        std::set<std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            entries.insert(e.path().lexically_relative(folder).string());
        return entries;
    }

    static unsigned mode(const fs::path& file) {
        struct stat s;
        return ::stat(file.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
    }

    fs::path work, sim, preferences, out;
};

}  // namespace

// The copy follows a symbolic link only to a place inside the preferences
// folder; a link back into a folder above it (a loop) or out of it is left
// out and named, so the copy ends and holds nothing from elsewhere.
TEST_F(FlightFolder, TheCopyNeverFollowsALinkOutOfThePreferencesFolder) {
    writeFile(preferences / "general.cfg", "{}");
    writeFile(preferences / "aircraftConfigs/A320_by_Glide.gwcfg", "{}");
    fs::create_directories(preferences / "reports/2024");
    writeFile(preferences / "reports/2024/a.report", "{}");
    fs::create_directories(work / "elsewhere");
    writeFile(work / "elsewhere/secret.txt", "not the plug-in's");
    const struct {
        const char* link;
        fs::path target;
        bool followed;
    } links[] = {
        {"reports/2024/loop", "../..", false},                   // the preferences folder itself
        {"aircraftConfigs/up", "../../..", false},                // a folder above it
        {"outside.txt", work / "elsewhere/secret.txt", false},    // a file elsewhere
        {"outside", work / "elsewhere", false},                   // a folder elsewhere
        {"nowhere.cfg", "missing.cfg", false},                    // a dangling link
        {"settings-link.cfg", "general.cfg", true},              // a file inside
        {"aircraftConfigs/older", "../reports/2024", true},      // a folder inside, no loop
    };
    for (const auto& l : links) fs::create_symlink(l.target, preferences / l.link);

    const fly::PreferencesCopy copy = fly::copyPreferences(sim, out);

    EXPECT_TRUE(copy.copied);
    const fs::path copied = out / fly::kPreferencesEntry;
    std::set<std::string> leftOut(copy.linksLeftOut.begin(), copy.linksLeftOut.end());
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        EXPECT_EQ(fs::exists(fs::symlink_status(copied / l.link)), l.followed);
        EXPECT_EQ(leftOut.count(l.link), l.followed ? 0u : 1u);
    }
    EXPECT_EQ(readFile(copied / "settings-link.cfg"), "{}");
    EXPECT_FALSE(fs::is_symlink(copied / "settings-link.cfg"));
    EXPECT_EQ(readFile(copied / "aircraftConfigs/older/a.report"), "{}");
    for (const std::string& entry : entriesBelow(out)) {
        EXPECT_EQ(entry.find("secret"), std::string::npos) << entry;
        EXPECT_LT(std::count(entry.begin(), entry.end(), '/'), 8) << entry;
    }
}

// A pilot's locked profile stays locked in the flight; the flight's settings
// file is the tool's own, and turning the touchdown indicator on in a copy of
// a locked settings file works as the simulator's user too.
TEST_F(FlightFolder, TheCopyKeepsFileModesButTheToolWritesItsSettings) {
    writeFile(preferences / "general.cfg", R"({"report": {"show_mode": 2}, "touchdownIndicator": {"enabled": false}})");
    writeFile(preferences / "aircraftConfigs/A320_by_Glide.gwcfg", "{}");
    writeFile(preferences / "aircraftConfigs/B738_by_Zibo.gwcfg", "{}");
    fs::permissions(preferences / "general.cfg", fs::perms(0444));
    fs::permissions(preferences / "aircraftConfigs/A320_by_Glide.gwcfg", fs::perms(0444));
    fs::permissions(preferences / "aircraftConfigs/B738_by_Zibo.gwcfg", fs::perms(0640));
    // The flight folder belongs to the simulator's user, who is not root.
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    fs::permissions(work, fs::perms(0755));
    {
        Unprivileged simulatorUser;
        ASSERT_TRUE(fly::copyPreferences(sim, out).copied);
        fly::enableTouchdownIndicator(out);
    }
    const fs::path copied = out / fly::kPreferencesEntry;
    EXPECT_EQ(mode(copied / "aircraftConfigs/A320_by_Glide.gwcfg"), 0444u);
    EXPECT_EQ(mode(copied / "aircraftConfigs/B738_by_Zibo.gwcfg"), 0640u);
    const json settings = json::parse(readFile(copied / "general.cfg"));
    EXPECT_EQ(settings["touchdownIndicator"]["enabled"], true);
    EXPECT_EQ(settings["report"]["show_mode"], 2);
    EXPECT_EQ(fly::reportShowMode(out), 2);
    // The pilot's own file is as it was.
    EXPECT_EQ(mode(preferences / "general.cfg"), 0444u);
    EXPECT_EQ(json::parse(readFile(preferences / "general.cfg"))["touchdownIndicator"]["enabled"], false);
}

// When the settings cannot be written, the tool says so instead of flying
// without the touchdown indicator.
TEST_F(FlightFolder, AnUnwritableSettingsFileIsAClearError) {
    const fs::path folder = out / fly::kPreferencesEntry;
    fs::create_directories(folder);
    writeFile(folder / "general.cfg", "{}");
    fs::permissions(work, fs::perms(0755));
    fs::permissions(folder, fs::perms(0555));
    Unprivileged simulatorUser;
    try {
        fly::enableTouchdownIndicator(out);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write the flight's settings " + (folder / "general.cfg").string()),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(FlightFolder, ReadsTheReportSettingsAsThePluginDoes) {
    EXPECT_EQ(fly::reportShowMode(out), 1) << "no settings file";
    EXPECT_TRUE(fly::reportAutoSave(out)) << "no settings file";
    const fs::path folder = out / fly::kPreferencesEntry;
    fs::create_directories(folder);
    const struct {
        const char* settings;
        int mode;
        bool autoSave;
    } cases[] = {
        {"{}", 1, true},
        {R"({"report": {}})", 1, true},
        {R"({"report": {"show_mode": 0, "auto_save": false}})", 0, false},
        {R"({"report": {"show_mode": 3, "auto_save": true}})", 3, true},
        {R"({"report": {"show_mode": 7}})", 7, true},
        {R"({"report": {"show_mode": -2}})", -2, true},
        {R"({"report": {"show_mode": 2.9}})", 2, true},
        {R"({"report": {"show_mode": false}})", 0, true},
        // Not a boolean: the plug-in keeps its default, saving on.
        {R"({"report": {"show_mode": "never", "auto_save": 0}})", 1, true},
        {R"({"report": 5})", 1, true},
        {"not a settings file", 1, true},
    };
    for (const auto& c : cases) {
        writeFile(folder / "general.cfg", c.settings);
        EXPECT_EQ(fly::reportShowMode(out), c.mode) << c.settings;
        EXPECT_EQ(fly::reportAutoSave(out), c.autoSave) << c.settings;
    }
}

// A flight folder that is removed takes its links into the simulator folder
// with it, never what they point to, and every folder level the flight made
// for it; a folder that was there before stays, and so does one the caller
// put something into.
TEST_F(FlightFolder, RemovingAFlightFolderRemovesWhatTheFlightMadeAndNothingElse) {
    fs::create_directories(sim / "Custom Data");
    writeFile(sim / "Custom Data/earth_nav.dat", "navaids");
    fs::create_directory_symlink(work / "nowhere", work / "dangling");
    const fs::path deep = work / "x/a/b", kept = work / "y/a/b";
    const struct {
        const char* what;
        fs::path flight;
        std::vector<fs::path> made;     // foldersToMake, before the flight
        std::vector<fs::path> removed;  // after it, with `callersFile` written first
        fs::path callersFile;
        std::vector<fs::path> left;
    } cases[] = {
        {"three levels made", deep, {deep, work / "x/a", work / "x"}, {deep, work / "x/a", work / "x"}, {}, {}},
        {"the caller's empty folder", out, {}, {}, {}, {out}},
        {"the caller wrote into a level the flight made", kept, {kept, work / "y/a", work / "y"}, {kept},
         work / "y/a/notes.txt", {work / "y/a/notes.txt"}},
        {"written with a closing slash", work / "z/c/", {work / "z/c", work / "z"}, {work / "z/c", work / "z"}, {}, {}},
        {"below a link that leads nowhere", work / "dangling/d", {work / "dangling/d"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<fs::path> made = fly::foldersToMake(c.flight);
        EXPECT_EQ(made, c.made);
        if (c.removed.empty() && !c.made.empty()) continue;  // no folder can be made there
        fly::prepareFlightFolder(sim, c.flight);
        writeFile(c.flight / "trace.csv", "time\n");
        if (!c.callersFile.empty()) writeFile(c.callersFile, "the caller's");
        EXPECT_EQ(fly::removeFlightFolder(c.flight, made), c.removed);
        for (const fs::path& folder : c.made)
            EXPECT_EQ(fs::exists(folder), std::find(c.removed.begin(), c.removed.end(), folder) == c.removed.end())
                << folder;
        for (const fs::path& left : c.left) EXPECT_TRUE(fs::exists(left)) << left;
        EXPECT_TRUE(!fs::exists(c.flight) || fs::is_empty(c.flight));
    }
    EXPECT_EQ(readFile(sim / "Custom Data/earth_nav.dat"), "navaids");
}

TEST(FlightPlace, AirportAndRunwayInAnyCase) {
    const fly::NavigationData nav(GW_FIXTURES_DIR "/sim");
    for (const auto& [airport, runway] : {std::pair{"XGAA", "27R"}, {"xgaa", "27r"}, {"XgAa", "27R"}}) {
        SCOPED_TRACE(std::string(airport) + " " + runway);
        const fly::Airfield field = nav.find(airport, runway);
        EXPECT_EQ(field.runway.airportIcao, "XGAA");
        EXPECT_EQ(field.runway.name, "27R");
        ASSERT_TRUE(field.aid.has_value());
        EXPECT_TRUE(field.aid->isIls());
    }
    EXPECT_THROW(nav.find("xgaa ", "27R"), std::runtime_error);
}

// An airport only a disabled scenery pack holds is named as such, not as unknown.
TEST(FlightPlace, AnAirportOfADisabledPackIsNamedAsSuch) {
    const fly::NavigationData nav(GW_FIXTURES_DIR "/sim");
    for (const char* typed : {"XGDD", "xgdd"}) {
        SCOPED_TRACE(typed);
        try {
            nav.find(typed, "18");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "airport XGDD is in a disabled scenery pack (enable it in Custom Scenery/scenery_packs.ini)");
        }
    }
    try {
        nav.find("XGZZ", "18");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "unknown airport XGZZ (not in the folder's airport files)");
    }
}

namespace {

std::string summaryOf(const fly::RunResult& result, const fs::path& folder) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    fly::printSummary(out, {"ils-landing", "XGAA", "27R", 1, 0.5, folder.string(), "127.0.0.1:1, closed"}, {}, false,
                      result);
    std::fclose(out);
    std::string summary(text, size);
    std::free(text);
    return summary;
}

// The summary of a flight whose saved report judged these requirement groups.
std::string summaryWith(const fs::path& folder, const json& messages) {
    const fs::path report = folder / "landing.report";
    writeFile(report, json{{"messages", messages}}.dump());
    fly::RunResult result;
    result.loaded = true;
    result.reports = {report.string()};
    result.reportsMade = 1;
    result.reportShown = true;
    return summaryOf(result, folder);
}

json group(const char* name, int type, bool passed) { return {{"name", name}, {"type", type}, {"primary", passed}}; }

}  // namespace

// The verdict says which groups failed, Warnings first: a failed Caution
// under STABLE must not read as a rule that held.
TEST_F(FlightFolder, TheVerdictSaysWhichGroupsFailed) {
    const struct {
        json messages;
        std::string verdict;
    } cases[] = {
        {json::array({group("Below 150 kn", 2, true), group("Less than 400 fpm", 1, true)}), "STABLE"},
        {json::array({group("Below 150 kn", 2, true), group("Less than 400 fpm", 1, false)}),
         "STABLE, Caution failed: Less than 400 fpm"},
        {json::array({group("Below 150 kn", 2, false), group("Descent", 2, false), group("Less than 400 fpm", 1, false)}),
         "UNSTABLE, Warning failed: Below 150 kn, Descent; Caution failed: Less than 400 fpm"},
        {json::array({group("Flaps", 0, false), group("Below 150 kn", 2, false)}),
         "UNSTABLE, Warning failed: Below 150 kn; Info failed: Flaps"},
        {json::array({group("Odd", 7, false)}), "STABLE, type 7 failed: Odd"},
        {json::array({{{"name", "Unjudged"}, {"type", 2}, {"primary", nullptr}}}), "STABLE"},
        {json::array(), "not judged (no requirement results in the report)"},
    };
    for (const auto& c : cases) {
        const std::string summary = summaryWith(work, c.messages);
        EXPECT_NE(summary.find("\n  approach         " + c.verdict + "\n"), std::string::npos)
            << c.verdict << "\n" << summary;
    }
}

// Every setting that leaves no report window or no report file gets its line:
// what the plug-in made, what it showed and saved, why not, and where to look.
TEST_F(FlightFolder, TheSummarySaysWhatBecameOfTheReport) {
    const fs::path saved = work / "landing.report";
    writeFile(saved, json{{"messages", json::array()}}.dump());
    const std::string shortPicture = (work / "short-report.png").string();
    const std::string detailedPicture = (work / "detailed-report.png").string();
    const std::string never = "none: the settings' report show mode is 0 (never)";
    const std::string notSaved =
        "not saved: automatic saving is off in the settings (\"Auto-save reports\", \"auto_save\" in general.cfg)";
    const std::string published = "with no report file, the sink rate is the plug-in's published vertical speed; ";
    const struct {
        const char* what;
        int showMode;
        bool shown, autoSave, fileSaved, made, landed;
        std::vector<std::string> lines;  // "label  text"; "!label" when the label must be absent
    } cases[] = {
        {"shown and saved", 1, true, true, true, true, true, {"!report window", "report           " + saved.string()}},
        {"never shown, saved", 0, false, true, true, true, true,
         {"report window    " + never, "report           " + saved.string()}},
        {"below taxi speed, yet not shown", 1, false, true, true, true, true,
         {"report window    none showed, though the settings' report show mode is 1 (below taxi speed)"}},
        {"no mode", 9, false, true, true, true, true,
         {"report window    none: the settings' report show mode 9 is no mode (0 never"}},
        {"shown, not saved", 1, true, false, false, true, true,
         {"!report window", "report           made and shown, " + notSaved,
          "figures          " + published + "the rest of the report is in short-report.png and detailed-report.png"}},
        {"neither shown nor saved", 0, false, false, false, true, true,
         {"report window    " + never, "report           made, " + notSaved,
          "figures          " + published + "nothing else of the report was shown or saved"}},
        {"saving on, no file", 1, true, true, false, true, true,
         {"report           made and shown, not saved: the plug-in could not save it (Log.txt says why)"}},
        {"no landing, no report", 0, false, false, false, false, false,
         {"!report window", "!figures",
          "report           none: the aircraft never touched down, and the plug-in reports landings\n"}},
        {"a landing, no report", 1, false, true, false, false, true,
         {"!report window", "!figures",
          "report           none: the plug-in made no report of the landing (Log.txt tells what it did)\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fly::RunResult result;
        result.loaded = true;
        result.reportShowMode = c.showMode;
        result.reportAutoSave = c.autoSave;
        result.reportsMade = c.made ? 1 : 0;
        result.reportShown = c.shown;
        if (c.fileSaved) result.reports = {saved.string()};
        if (c.landed) result.truth.touchdowns.emplace_back();
        if (c.shown) result.pictures = {shortPicture, detailedPicture};
        const std::string summary = summaryOf(result, work);
        for (const std::string& line : c.lines) {
            if (line[0] == '!')
                EXPECT_EQ(summary.find("\n  " + line.substr(1) + " "), std::string::npos) << line << "\n" << summary;
            else
                EXPECT_NE(summary.find("\n  " + line), std::string::npos) << line << "\n" << summary;
        }
    }
}

// With the report shown once the runway is vacated (2) or at the gate (3),
// the line says how the flight ended, as its last frame has it: "none:"
// where the mode still waited, "though" where the flight got there.
TEST_F(FlightFolder, TheReportWindowLineSaysHowTheFlightEnded) {
    fly::FlightEnd climbing;
    climbing.onGround = climbing.onRunway = false;
    climbing.aglFt = 1702.3;
    climbing.verticalSpeedFpm = 1771.6;
    climbing.groundspeedKn = 150;
    climbing.centerlineM = 0.1;
    fly::FlightEnd descending = climbing;
    descending.verticalSpeedFpm = -650;
    fly::FlightEnd rolling;
    rolling.groundspeedKn = 42.4;
    rolling.centerlineM = -1.2;
    fly::FlightEnd beside;
    beside.onRunway = false;
    beside.groundspeedKn = 12;
    beside.centerlineM = 40;
    fly::FlightEnd taxiedOff;
    taxiedOff.onRunway = false;
    taxiedOff.centerlineM = -230.6;
    fly::FlightEnd atGate = taxiedOff;
    atGate.enginesRunning = false;
    const std::string waited = "none: the settings' report show mode is ";
    const std::string reached = "none showed, though the settings' report show mode is ";
    const struct {
        int showMode;
        fly::FlightEnd end;
        bool touchedDown;
        std::string line;
    } cases[] = {
        {2, climbing, true,
         waited +
             "2 (runway vacated), and the flight ended in the air after the touch-and-go, climbing through 1702 ft"},
        {3, climbing, true,
         waited + "3 (at gate), and the flight ended in the air after the touch-and-go, climbing through 1702 ft"},
        {2, descending, false,
         waited +
             "2 (runway vacated), and the flight ended in the air after the go-around, descending through 1702 ft"},
        {2, rolling, true, waited + "2 (runway vacated), and the flight ended on the runway, moving at 42 kn"},
        {3, rolling, true, waited + "3 (at gate), and the flight ended on the runway, moving at 42 kn"},
        {2, beside, true,
         waited +
             "2 (runway vacated), and the flight ended off the runway (40 m from its centre line), moving at 12 kn"},
        {2, taxiedOff, true,
         reached + "2 (runway vacated) and the flight ended off the runway (231 m from its centre line), stopped with "
                   "the engines running"},
        {3, taxiedOff, true,
         waited + "3 (at gate), and the flight ended off the runway (231 m from its centre line), stopped with the "
                  "engines running"},
        {3, atGate, true, reached + "3 (at gate) and the flight ended at the gate, stopped with the engines off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fly::RunResult result;
        result.loaded = true;
        result.reportShowMode = c.showMode;
        result.reportsMade = 1;
        result.end = c.end;
        if (c.touchedDown) result.truth.touchdowns.emplace_back();
        const std::string summary = summaryOf(result, work);
        EXPECT_NE(summary.find("\n  report window    " + c.line + "\n"), std::string::npos) << summary;
    }
}

// Without a report file, and with no runway published on the ground, the
// airport and runway rows are those the plug-in published in the air, saying
// when: on the approach, where the aircraft flew lowest with one; or only
// after the lowest point, as in a go-around's climb.
TEST_F(FlightFolder, ARunwayPublishedInTheAirSaysWhen) {
    const fly::Sighting approach{"XGAA", "27R", 210.4, -700};
    const fly::Sighting climbing{"XGAB", "27L", 381.7, 1716};
    const struct {
        const char* what;
        fly::Sighting onApproach, afterLowest;
        std::string airport, runway, published;  // published: the row under them, if any
    } cases[] = {
        {"on the approach", approach, {}, "XGAA (published at 210 ft)", "27R (published at 210 ft)", ""},
        {"on the approach and after it", approach, climbing, "XGAA (published at 210 ft)", "27R (published at 210 ft)",
         ""},
        {"only climbing after the lowest point", {}, climbing, "XGAB (after the lowest point)",
         "27L (after the lowest point)", "climbing through 382 ft, after the lowest point of 196 ft"},
        {"nowhere", {}, {}, "none", "none", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fly::RunResult result;
        result.loaded = true;
        result.detected.published = true;
        result.detected.lowestAglFt = 195.9;
        result.detected.onApproach = c.onApproach;
        result.detected.afterLowest = c.afterLowest;
        const std::string summary = summaryOf(result, work);
        EXPECT_NE(summary.find("\n  airport          " + c.airport + " "), std::string::npos) << summary;
        // No true runway beside it here.
        EXPECT_NE(summary.find("\n  runway           " + c.runway + "\n"), std::string::npos) << summary;
        if (c.published.empty())
            EXPECT_EQ(summary.find("\n  published "), std::string::npos) << summary;
        else
            EXPECT_NE(summary.find("\n  published        " + c.published + "\n"), std::string::npos) << summary;
    }
    // Published on the runway, the rows are what was published there.
    fly::RunResult landed;
    landed.detected.airport = "XGAA";
    landed.detected.runway = "27R";
    landed.detected.published = true;
    landed.detected.afterLowest = climbing;
    const std::string summary = summaryOf(landed, work);
    EXPECT_NE(summary.find("\n  airport          XGAA   "), std::string::npos) << summary;
}

// With no report file the sink rate comes from what the plug-in published,
// and the line under the table says why it reads steeper than the truth.
TEST_F(FlightFolder, WithoutAReportFileTheSinkRateIsThePublishedOne) {
    fly::RunResult result;
    result.loaded = true;
    result.reportsMade = 1;
    result.reportShown = true;
    result.reportAutoSave = false;
    result.truth.touchdowns.resize(1);
    result.truth.touchdowns[0].vsAtContactFpm = -195.2;
    result.detected.sinkRateFpm = -206.6;
    const std::string summary = summaryOf(result, work);
    EXPECT_NE(summary.find("\n  sink rate        -207 fpm                           -195 fpm\n"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\n  G                -  "), std::string::npos) << summary;
    // The note gives this flight's own difference, which varies with the
    // scenario and the frame time.
    const std::string note = "\n  (the plug-in's sink rate is its steepest smoothed vertical speed from the contact to "
                             "the first frame past 1.5 s: here ";
    EXPECT_NE(summary.find(note + "5.8 % steeper than the true rate at contact)\n"), std::string::npos) << summary;
    for (const auto& [published, difference] :
         {std::pair{-190.3, "2.5 % shallower than"}, {-195.21, "the same as"}, {-214.7, "10.0 % steeper than"}}) {
        result.detected.sinkRateFpm = published;
        const std::string other = summaryOf(result, work);
        EXPECT_NE(other.find(note + difference + " the true rate at contact)\n"), std::string::npos) << other;
    }
    result.detected.sinkRateFpm = -206.6;
    EXPECT_NE(summary.find("\n  online services  127.0.0.1:1, closed\n"), std::string::npos);
    // No report made, or nothing published: nothing claimed.
    result.reportsMade = 0;
    const std::string noReport = summaryOf(result, work);
    EXPECT_NE(noReport.find("\n  sink rate        -  "), std::string::npos) << noReport;
    EXPECT_EQ(noReport.find("steepest smoothed"), std::string::npos) << noReport;
    result.reportsMade = 1;
    result.detected.sinkRateFpm.reset();
    const std::string none = summaryOf(result, work);
    EXPECT_NE(none.find("\n  sink rate        -  "), std::string::npos) << none;
    EXPECT_EQ(none.find("steepest smoothed"), std::string::npos) << none;
}

// An output folder the tool's user cannot write is named as such before
// anything is linked into it; none is made in a folder it cannot write.
TEST_F(FlightFolder, AnOutputFolderThatCannotBeWrittenIsAClearError) {
    fs::create_directories(sim / "Custom Scenery");
    const fs::path readOnly = work / "read-only";
    fs::create_directories(readOnly);
    fs::permissions(work, fs::perms(0755));
    fs::permissions(readOnly, fs::perms(0555));
    const struct {
        fs::path out;
        std::string error;
    } cases[] = {
        {readOnly, "the output folder " + readOnly.string() + " cannot be written: Permission denied"},
        {readOnly / "flight", "cannot create the output folder " + (readOnly / "flight").string() +
                                  ": Permission denied"},
    };
    Unprivileged simulatorUser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.string());
        try {
            fly::prepareFlightFolder(sim, c.out);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_TRUE(fs::is_empty(readOnly));
    }
}
