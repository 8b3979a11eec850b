// The fly tool's work around a flight, on real files: the copy of a pilot's
// preferences folder, the flight's settings, the runway looked up as a person
// types it, and the summary's verdict and notes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(FlightFolder, ReadsTheReportShowModeAsThePluginDoes) {
    EXPECT_EQ(fly::reportShowMode(out), 1) << "no settings file";
    const fs::path folder = out / fly::kPreferencesEntry;
    fs::create_directories(folder);
    const struct {
        const char* settings;
        int mode;
    } cases[] = {
        {"{}", 1},
        {R"({"report": {}})", 1},
        {R"({"report": {"show_mode": 0}})", 0},
        {R"({"report": {"show_mode": 3}})", 3},
        {R"({"report": {"show_mode": 7}})", 7},
        {R"({"report": {"show_mode": -2}})", -2},
        {R"({"report": {"show_mode": 2.9}})", 2},
        {R"({"report": {"show_mode": false}})", 0},
        {R"({"report": {"show_mode": "never"}})", 1},
        {R"({"report": 5})", 1},
        {"not a settings file", 1},
    };
    for (const auto& c : cases) {
        writeFile(folder / "general.cfg", c.settings);
        EXPECT_EQ(fly::reportShowMode(out), c.mode) << c.settings;
    }
}

// A flight folder that is removed takes its links into the simulator folder
// with it, never what they point to.
TEST_F(FlightFolder, RemovingAFlightFolderLeavesTheSimulatorFolderAlone) {
    fs::create_directories(sim / "Custom Data");
    writeFile(sim / "Custom Data/earth_nav.dat", "navaids");
    const fs::path flight = work / "flight";
    fly::prepareFlightFolder(sim, flight);
    fly::removeFlightFolder(flight, false);
    EXPECT_FALSE(fs::exists(flight));
    fly::prepareFlightFolder(sim, out);
    fly::removeFlightFolder(out, true);
    EXPECT_TRUE(fs::is_empty(out));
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

namespace {

// The summary of a flight whose report judged these requirement groups.
std::string summaryWith(const fs::path& folder, const json& messages, int showMode) {
    const fs::path report = folder / "landing.report";
    writeFile(report, json{{"messages", messages}}.dump());
    fly::RunResult result;
    result.loaded = true;
    result.reports = {report.string()};
    result.reportShowMode = showMode;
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

json group(const char* name, int type, bool passed) { return {{"name", name}, {"type", type}, {"primary", passed}}; }

}  // namespace

TEST_F(FlightFolder, TheVerdictNamesTheFailedGroupsByType) {
    const struct {
        json messages;
        std::string verdict;
    } cases[] = {
        {json::array({group("Below 150 kn", 2, true), group("Less than 400 fpm", 1, true)}), "STABLE"},
        {json::array({group("Below 150 kn", 2, true), group("Less than 400 fpm", 1, false)}),
         "STABLE (Caution: Less than 400 fpm)"},
        {json::array({group("Flaps", 0, false), group("Below 150 kn", 2, false), group("Descent", 2, false),
                      group("Less than 400 fpm", 1, false)}),
         "UNSTABLE (Warning: Below 150 kn, Descent; Caution: Less than 400 fpm; Info: Flaps)"},
        {json::array({group("Odd", 7, false)}), "STABLE (type 7: Odd)"},
        {json::array(), "not judged (no requirement results in the report)"},
    };
    for (const auto& c : cases) {
        const std::string summary = summaryWith(work, c.messages, 1);
        EXPECT_NE(summary.find("\n  approach         " + c.verdict + "\n"), std::string::npos)
            << c.verdict << "\n" << summary;
    }
}

TEST_F(FlightFolder, TheSummarySaysWhyNoReportWindowShowed) {
    const json messages = json::array({group("Below 150 kn", 2, true)});
    EXPECT_EQ(summaryWith(work, messages, 1).find("report window"), std::string::npos);
    EXPECT_NE(summaryWith(work, messages, 0).find("\n  report window    none: the settings' report show mode is 0 (never)\n"),
              std::string::npos);
    EXPECT_NE(summaryWith(work, messages, 9).find("\n  report window    none: the settings' report show mode 9 is no mode"),
              std::string::npos);
    EXPECT_NE(summaryWith(work, messages, 1).find("\n  online services  127.0.0.1:1, closed\n"), std::string::npos);
}
