// The general settings file: what each kind of file yields (log lines, fields,
// the file afterwards), the user ID's survival, and saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RequestQueueAccess.h"
#include "InOrder.h"
#include "core/GeneralConfig.h"
#include "core/Log.h"
#include "online/ManagedSendHTTP.h"
#include "online/VAInfo.h"
#include "simhost/Host.h"
#include "support/ComponentState.h"
#include "ui/WelcomeWindow.h"
#include "ui/WindowInstances.h"
#include "LogWatch.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Every file that should keep its ID carries this one, and isVersion4 rejects it, so a freshly
// made ID can never pass for the stored one.
const std::string kStoredID = "2f1e7a52-3c4b-4d6e-8f70-9a1b2c3d4e5f";

// Each test works in its own temporary folder. The folder name carries the process ID and the
// test's name, so neither two test processes nor two tests of one run share a settings file.
class GeneralConfigTest : public ::testing::Test {
protected:
    // The order matters. The host is reset first, then the folder is built, then the process-wide
    // state is cleared, and only then is the shared settings object pointed at the new file.
    // Loading is left to each test.
    void SetUp() override {
        simhost::Host::instance().reset();
        // The folder name holds the process ID and the current test's name, for example
        // gw_settings_1234_SavingClampsBothEndsOfTheRanges.
        dir = fs::temp_directory_path() /
              ("gw_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier, aborted run of the same test left behind, so the test starts
        // with exactly the files it writes itself.
        fs::remove_all(dir);
        // The settings file's own folder exists from the start. The first-start test removes it to
        // check that loading creates it again.
        fs::create_directories(dir / "Glideward");
        file = dir / "Glideward" / "general.cfg";
        resetProcessWideState();
        settings().init(file.string());
    }
    // Uses the error_code overloads, so cleanup never throws, even when a test has already removed
    // the folder.
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the test folder again before it is removed.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        // Cleared again here as well, so the next test finds no windows or components from this
        // one, whatever fixture it uses.
        resetProcessWideState();
    }

    // The components and windows as a new process has them: the welcome
    // window a load shows is built afresh in the next test's simulator.
    static void resetProcessWideState() {
        gwtest::resetComponents();
        destroyWindows();
    }

    // The settings object is a process-wide single instance shared by all tests, which is why
    // SetUp calls init on it again for every test.
    static GeneralConfig& settings() { return *GeneralConfig::Instance(); }

    // Formats each filed request as host, a colon, the port and then the target. For example, host
    // raw.githubusercontent.com, port 443 and target /air/line/main/plugin_version.json give
    // raw.githubusercontent.com:443/air/line/main/plugin_version.json.
    static std::vector<std::string> queuedTargets() {
        std::vector<std::string> targets;
        for (const auto& r : RequestQueueAccess::queued()) targets.push_back(r.host + ":" + r.port + r.target);
        return targets;
    }

    // Requests are only filed here, never sent: they show the built-in host.
    const WithoutEnvironment builtInHost{{"GLIDEWARD_RAW_FILE_HOST"}};
    // The per-test folder, removed in TearDown.
    fs::path dir;
    // The settings file inside dir/Glideward; .unreadable and .rejected files are placed beside
    // it.
    fs::path file;
};

// The file the first start writes, with the given user ID.
std::string defaultFile(const std::string& id) {
    // Byte for byte the text a first start must write: four-space indentation, keys in this order,
    // and no va or pos entries, because the defaults set none.
    return "{\n"
           "    \"units\": {\n"
           "        \"rwy_dimensions_in_ft\": false\n"
           "    },\n"
           "    \"report\": {\n"
           "        \"hide_time\": 60,\n"
           "        \"show_mode\": 1,\n"
           "        \"auto_save\": true,\n"
           "        \"short\": {\n"
           "            \"enabeld\": true\n"
           "        }\n"
           "    },\n"
           "    \"dev_mode\": false,\n"
           "    \"online_mode\": true,\n"
           "    \"anonymous_usage_data\": true,\n"
           "    \"show_splashScreen\": true,\n"
           "    \"loadOldReports\": true,\n"
           "    \"approachMonitor\": {\n"
           "        \"enabled\": true\n"
           "    },\n"
           "    \"touchdownIndicator\": {\n"
           "        \"enabled\": false\n"
           "    },\n"
           "    \"userID\": \"" +
           id + "\"\n}";
}

// Checks the text form of a version-4 UUID. It must be 36 characters long, have '4' at index 14
// and one of 8, 9, a or b at index 19. Only lower case passes, so an upper-case 'A' at index 19
// fails. Any ID equal to kStoredID is also rejected.
bool isVersion4(const std::string& id) {
    return id.size() == 36 && id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos &&
           id != kStoredID;
}

// ---------------------------------------------------------------------------
// One kind of settings file and everything loading it must yield.

enum class FileAfter { Untouched, Rewritten, MovedAsideAndRewritten, CopiedAsideAndRewritten };

// One row of the load table. Its name becomes the test's name.
struct FileCase {
    const char* name;
    // With nullopt the test writes no file at all, which is how the first start is tested.
    std::optional<std::string> content;  // none: no file
    // The value load() must return. A file that parses but has a wrong-typed key still gives
    // false.
    bool loadResult;
    // Substrings that must appear in the log in this order. Lines not listed may appear in
    // between.
    std::vector<std::string> logs;    // in this order
    std::vector<std::string> absent;  // never logged
    bool keepsStoredID;               // else a new version-4 ID, the welcome window and a save
    // What the settings file and its .unreadable and .rejected neighbours must look like after
    // loading.
    FileAfter fileAfter;
    // Further checks on the loaded fields. A nullptr skips them.
    std::function<void(const GeneralConfig&)> fields;
};

// Found by gtest through argument-dependent lookup, so failure messages name the row instead of
// dumping the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// Puts the stored ID last in a JSON object. withID("") gives {"userID": "…"}, and
// withID("\"dev_mode\": true") gives {"dev_mode": true, "userID": "…"}; the comma is added only
// when the body is not empty.
std::string withID(const std::string& body) {
    return "{" + body + (body.empty() ? "" : ", ") + "\"userID\": \"" + kStoredID + "\"}";
}

// The shared end of the log line for a wrong-typed key. It follows the dotted key path, as in
// "report.hide_time has the wrong type, using its default".
const char* const kWrongType = "has the wrong type, using its default";

// In the nesting rows the outer object already counts as one level. 64 brackets inside it make 65
// levels and are refused, while 63 make exactly 64 and are read.
std::vector<FileCase> fileCases() {
    return {
        {"NoFile", std::nullopt, true,
         {"LoadFile(", "GeneralConfig does not exist yet", "GW OnlineMode ENABLED", "VA Reset",
          "Show welcome window(1,1)", "Save File:"},
         {"Could not"}, false, FileAfter::Rewritten,
         [](const GeneralConfig& c) {
             // A missing file yields the defaults: online mode on, hide time 60 and the touchdown
             // indicator off, matching what defaultFile writes.
             EXPECT_TRUE(c.get_onlineMode());
             EXPECT_EQ(c.reportHideTime, 60);
             EXPECT_FALSE(c.touchdownIndicatorEnabled);
         }},
        {"EmptyObject", std::string("{}"), true,
         {"GW OnlineMode ENABLED", "VA Reset", "Show welcome window(1,1)"},
         {"does not exist yet", "Could not"}, false, FileAfter::Rewritten,
         [](const GeneralConfig& c) { EXPECT_EQ(c.reportShowMode, 1); }},
        {"ArrayDocument", std::string("[]"), false,
         {"Show welcome window(1,1)", "moved aside", "Could not process GeneralConfig"},
         {"GW OnlineMode"}, false, FileAfter::MovedAsideAndRewritten,
         [](const GeneralConfig& c) {
             // Nothing applied: the constructor's values stay (online mode off).
             EXPECT_FALSE(c.get_onlineMode());
             // The save raises the constructor's hide time to the lower end of its range, 3.
             EXPECT_EQ(c.reportHideTime, 3);  // clamped by the save
         }},
        {"NullDocument", std::string("null"), false, {"Could not process GeneralConfig"},
         {}, false, FileAfter::MovedAsideAndRewritten, nullptr},
        {"TruncatedFile", std::string("{\"dev_mode\": true, \"online_"), false,
         {"Could not load file ("}, {"GW OnlineMode", "VA ", "Show welcome window", "Save File"},
         false, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // Nothing from the truncated text is applied: dev_mode stays false although the
             // readable part set it to true.
             EXPECT_FALSE(c.devMode);
             EXPECT_FALSE(c.get_onlineMode());
             // No ID is made while the file stays untouched, so the ID stays all zeros.
             EXPECT_EQ(c.getUserIDString(), "00000000-0000-0000-0000-000000000000");
         }},
        {"EmptyFile", std::string(""), false, {"Could not load file ("}, {"Save File"}, false,
         FileAfter::Untouched, nullptr},
        {"EverythingSet",
         withID("\"units\": {\"rwy_dimensions_in_ft\": true}, \"report\": {\"hide_time\": 42, "
                "\"show_mode\": 2, \"auto_save\": false, \"short\": {\"enabeld\": false, \"pos\": "
                "{\"left\": 1, \"top\": 2, \"right\": 3, \"bottom\": 4}}, \"detailed\": {\"pos\": "
                "{\"left\": 5}}}, \"dev_mode\": true, \"online_mode\": false, "
                "\"anonymous_usage_data\": false, \"show_splashScreen\": false, "
                "\"loadOldReports\": false, \"va\": {\"github\": \"airline/profiles\"}, "
                "\"approachMonitor\": {\"enabled\": false, \"pos\": 7}, \"touchdownIndicator\": "
                "{\"enabled\": true, \"pos\": {\"top\": 9}}, \"unknown\": 1"),
         true, {"VA Set"}, {"GW OnlineMode", "Could not", "Show welcome window"}, true,
         FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // Every key that is present and of the right type overrides its default.
             EXPECT_TRUE(c.rwyDimensionsInFt);
             EXPECT_EQ(c.reportHideTime, 42);
             EXPECT_EQ(c.reportShowMode, 2);
             EXPECT_FALSE(c.reportAutoSave);
             EXPECT_FALSE(c.shortReportEnabled);
             // WndRect is filled in the file's order: left, top, right, bottom.
             EXPECT_EQ(c.shortReportPos, (WndRect{1, 2, 3, 4}));
             // A position holding only "left" is taken, with the missing sides as 0. Compare
             // touchdownIndicatorPos below, which has only "top" and is not taken.
             EXPECT_EQ(c.detailedReportPos, (WndRect{5, 0, 0, 0}));
             EXPECT_TRUE(c.devMode);
             EXPECT_FALSE(c.get_onlineMode());
             EXPECT_FALSE(c.anonymousUsageData);
             EXPECT_FALSE(c.showSplashScreen);
             EXPECT_FALSE(c.loadOldReports);
             EXPECT_EQ(c.get_va_github(), "airline/profiles");
             EXPECT_FALSE(c.approachMonitorEnabled);
             EXPECT_FALSE(c.approachMonitorPos.has_value());  // a number is skipped
             EXPECT_TRUE(c.touchdownIndicatorEnabled);
             EXPECT_FALSE(c.touchdownIndicatorPos.has_value());  // no "left": not taken
         }},
        {"UserIDInUpperCaseAndBraces",
         std::string("{\"userID\": \"{2F1E7A52-3C4B-4D6E-8F70-9A1B2C3D4E5F}\"}"), true, {},
         {"Show welcome window", "Save File"}, true, FileAfter::Untouched, nullptr},
        {"UserIDWithoutDashes", std::string("{\"userID\": \"2f1e7a523c4b4d6e8f709a1b2c3d4e5f\"}"),
         true, {}, {"Show welcome window"}, true, FileAfter::Untouched, nullptr},
        {"NilUserID", std::string("{\"userID\": \"00000000-0000-0000-0000-000000000000\"}"), true,
         {"Show welcome window(1,1)", "Save File"}, {}, false, FileAfter::Rewritten, nullptr},
        {"UserIDOfVersion6", std::string("{\"userID\": \"2f1e7a52-3c4b-6d6e-8f70-9a1b2c3d4e5f\"}"),
         true, {"Show welcome window(1,1)"}, {}, false, FileAfter::Rewritten, nullptr},
        {"UserIDNotAUuid", std::string("{\"userID\": \"acb\"}"), true, {"Save File"}, {}, false,
         FileAfter::Rewritten, nullptr},
        {"TrailingTextAfterTheDocument", withID("\"dev_mode\": true") + " trailing words", true,
         {}, {"Could not"}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) { EXPECT_TRUE(c.devMode); }},
        // One wrong-typed key costs that key only: it takes its default, the rest
        // applies, the stored user ID stays and the file is not rewritten.
        {"WrongTypeOfTheFirstKey",
         withID("\"dev_mode\": \"yes\", \"online_mode\": false, \"report\": {\"hide_time\": 42}"),
         false, {std::string("dev_mode ") + kWrongType},
         {"Could not process", "Show welcome window", "Save File"}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // The wrong-typed first key takes its default, false, and the keys after it are still
             // applied.
             EXPECT_FALSE(c.devMode);
             EXPECT_FALSE(c.get_onlineMode());
             EXPECT_EQ(c.reportHideTime, 42);
         }},
        {"WrongTypeOfOnlineMode", withID("\"online_mode\": \"off\", \"dev_mode\": true"), false,
         {std::string("online_mode ") + kWrongType, "GW OnlineMode ENABLED"},
         {"Show welcome window"}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // online_mode falls back to its default, true, which is what logs "GW OnlineMode
             // ENABLED".
             EXPECT_TRUE(c.get_onlineMode());
             EXPECT_TRUE(c.devMode);
         }},
        {"GroupThatIsNoObject", withID("\"report\": 5, \"loadOldReports\": false"), false,
         {std::string("report.hide_time ") + kWrongType,
          std::string("report.short.pos ") + kWrongType},
         {"Show welcome window"}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // A report group that is a number makes each report key take its default, 60 and
             // true. The top-level loadOldReports after it is still applied.
             EXPECT_EQ(c.reportHideTime, 60);
             EXPECT_TRUE(c.reportAutoSave);
             EXPECT_FALSE(c.loadOldReports);
         }},
        {"RepositoryOfWrongType", withID("\"va\": {\"github\": 12}"), false,
         {std::string("va.github ") + kWrongType, "VA Reset"}, {"Show welcome window"}, true,
         FileAfter::Untouched, nullptr},
        {"IntegerGivenAsText", withID("\"report\": {\"hide_time\": \"60\", \"show_mode\": 2}"),
         false, {std::string("report.hide_time ") + kWrongType}, {}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // The text "60" is refused, so 60 here is the default. show_mode beside it is
             // applied.
             EXPECT_EQ(c.reportHideTime, 60);
             EXPECT_EQ(c.reportShowMode, 2);
         }},
        {"PositionSideOfWrongType",
         withID("\"report\": {\"short\": {\"pos\": {\"left\": 1, \"top\": \"x\"}}}"), false,
         {std::string("report.short.pos ") + kWrongType}, {}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) { EXPECT_FALSE(c.shortReportPos.has_value()); }},
        {"IntegersConvertLikeTheJsonLibrary",
         withID("\"report\": {\"hide_time\": 2.9, \"show_mode\": true}"), true, {}, {"Could not"},
         true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // Conversion as in the JSON library: 2.9 is cut to 2 and true becomes 1, and neither
             // counts as a wrong type.
             EXPECT_EQ(c.reportHideTime, 2);
             EXPECT_EQ(c.reportShowMode, 1);
         }},
        {"HugeNumbersSaturate", withID("\"report\": {\"hide_time\": 1e300, \"show_mode\": -1e300}"),
         true, {}, {}, true, FileAfter::Untouched,
         [](const GeneralConfig& c) {
             // Out-of-range doubles saturate at the int limits instead of failing the load.
             EXPECT_EQ(c.reportHideTime, INT_MAX);
             EXPECT_EQ(c.reportShowMode, INT_MIN);
         }},
        // The user ID itself of the wrong type: no valid ID is stored, so a new
        // one is made and saved, after the file the pilot wrote is kept.
        {"UserIDOfWrongType", std::string("{\"userID\": 42, \"dev_mode\": true}"), false,
         {std::string("userID ") + kWrongType, "Show welcome window(1,1)", "Save File",
          "held a key of the wrong type; it is kept as "},
         {}, false, FileAfter::CopiedAsideAndRewritten,
         [](const GeneralConfig& c) { EXPECT_TRUE(c.devMode); }},
        // Nested beyond any settings file: not JSON, and the file stays as it is.
        {"NestedDeeperThan64Levels",
         withID("\"dev_mode\": true, \"x\": " + std::string(64, '[') + std::string(64, ']')), false,
         {") : JSON document nested deeper than 64 levels"},
         {"GW OnlineMode", "Save File"}, false,
         FileAfter::Untouched, [](const GeneralConfig& c) { EXPECT_FALSE(c.devMode); }},
        {"Nested64LevelsIsRead",
         withID("\"dev_mode\": true, \"x\": " + std::string(63, '[') + std::string(63, ']')), true, {},
         {"Could not"}, true, FileAfter::Untouched, [](const GeneralConfig& c) { EXPECT_TRUE(c.devMode); }},
    };
}

// The fixture's fresh folder and reset state are given to every row of the table.
class SettingsFileTable : public GeneralConfigTest,
                          public ::testing::WithParamInterface<FileCase> {};

// Writes the row's file, loads it, then checks the result, the log, the ID, the welcome window,
// the files on disk and finally the row's own field checks.
TEST_P(SettingsFileTable, LoadingYieldsTheExpectedLogFieldsAndFile) {
    const FileCase& c = GetParam();
    // For a nullopt row no file is written.
    if (c.content) writeFile(file, *c.content);
    // Records only the log lines written from here on.
    LogWatch log;
    ::testing::internal::CaptureStderr();
    const bool result = settings().load();
    ::testing::internal::GetCapturedStderr();

    // On a mismatch the whole recorded log is printed to help find the reason.
    EXPECT_EQ(result, c.loadResult) << log.dump();
    EXPECT_TRUE(log.inOrder(c.logs));
    for (const auto& text : c.absent) EXPECT_FALSE(log.contains(text)) << text << "\n" << log.dump();

    // Read after load, so for rewriting rows it is the newly made ID.
    const std::string id = settings().getUserIDString();
    // A new ID, with the welcome window open in its first-use state, is only required where the
    // file was written. Untouched rows such as TruncatedFile and EmptyFile keep the all-zero ID
    // and no window.
    if (c.keepsStoredID) {
        EXPECT_EQ(id, kStoredID);
    } else if (c.fileAfter != FileAfter::Untouched) {
        // A new ID must be version 4 and differ from kStoredID, so a kept ID cannot pass.
        EXPECT_TRUE(isVersion4(id)) << id;
        EXPECT_TRUE(WelcomeWindow::Instance()->GetVisible());
        EXPECT_TRUE(WelcomeWindow::Instance()->firstUse);
        EXPECT_TRUE(WelcomeWindow::Instance()->newAircraft);
    }
    // Keeping the stored ID also means the welcome window was not shown.
    if (c.keepsStoredID) {
        EXPECT_FALSE(WelcomeWindow::Instance()->GetVisible());
    }
    // Log lines never show the whole ID.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(id), std::string::npos) << line;

    // Where an unreadable file is moved when it is replaced.
    const fs::path aside = file.string() + ".unreadable";
    // Where a file with a wrong-typed key is copied before it is replaced.
    const fs::path copy = file.string() + ".rejected";
    // Each case checks both the settings file and the side file that belongs to it.
    switch (c.fileAfter) {
        case FileAfter::Untouched:
            // An untouched file holds the row's exact bytes, or still does not exist when the row
            // wrote none.
            if (c.content)
                EXPECT_EQ(readFile(file), *c.content);
            else
                EXPECT_FALSE(fs::exists(file));
            EXPECT_FALSE(fs::exists(aside));
            break;
        case FileAfter::Rewritten:
            // Only the ID line is checked here; the full text of a rewritten file is checked in
            // the first-start and saving tests.
            EXPECT_NE(readFile(file).find("\"userID\": \"" + id + "\""), std::string::npos);
            EXPECT_FALSE(fs::exists(aside));
            break;
        case FileAfter::MovedAsideAndRewritten:
            // The moved-aside file keeps the original bytes exactly, and the settings file is
            // written again with the new ID.
            EXPECT_EQ(readFile(aside), *c.content);
            EXPECT_NE(readFile(file).find("\"userID\": \"" + id + "\""), std::string::npos);
            break;
        case FileAfter::CopiedAsideAndRewritten:
            // The .rejected copy holds the file as the pilot wrote it, and the settings file
            // carries the newly made ID.
            EXPECT_EQ(readFile(copy), *c.content);
            EXPECT_NE(readFile(file).find("\"userID\": \"" + id + "\""), std::string::npos);
            break;
    }
    // A .rejected copy belongs only to the wrong-typed-ID row; no other row may make one.
    if (c.fileAfter != FileAfter::CopiedAsideAndRewritten) {
        EXPECT_FALSE(fs::exists(copy));
    }
    // Runs last, after any save a load made, so clamped values such as a hide time of 3 are seen.
    if (c.fields) c.fields(settings());
}

// Names each instance after its row, for example
// GeneralConfig/SettingsFileTable.LoadingYieldsTheExpectedLogFieldsAndFile/NoFile. Row names must
// therefore stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(GeneralConfig, SettingsFileTable, ::testing::ValuesIn(fileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST_F(GeneralConfigTest, FirstStartWritesTheDefaultFileAndCreatesItsFolder) {
    // Without the settings folder, load must create it before it saves.
    fs::remove_all(dir / "Glideward");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(settings().load());
    const std::string stderrText = ::testing::internal::GetCapturedStderr();

    // Creating the folder prints exactly one line to stderr, naming the settings file's path.
    EXPECT_EQ(stderrText, "Directory Created: " + file.string() + "\n");
    const std::string id = settings().getUserIDString();
    EXPECT_TRUE(isVersion4(id)) << id;
    // The file equals the default text with the ID made by this load.
    EXPECT_EQ(readFile(file), defaultFile(id));
    // Online mode came on, so the product's version document is requested.
    EXPECT_EQ(queuedTargets(), std::vector<std::string>{
                                   "raw.githubusercontent.com:443/kelvo/glideward/main/"
                                   "plugin_version.json"});
}

// A repository is requested whatever the online mode, and once per load. Two loads therefore file
// two identical requests.
TEST_F(GeneralConfigTest, ARepositoryIsRequestedEvenWithOnlineModeOffAndOnEveryLoad) {
    writeFile(file, withID("\"online_mode\": false, \"va\": {\"github\": \"air/line\"}"));
    LogWatch log;
    ASSERT_TRUE(settings().load());
    ASSERT_TRUE(settings().load());
    EXPECT_TRUE(log.inOrder({"VA Set", "VA Set"}));
    // Online mode stays off because the file says so, so no online-mode line is logged.
    EXPECT_FALSE(log.contains("GW OnlineMode"));
    const std::string versionDocument = "raw.githubusercontent.com:443/air/line/main/plugin_version.json";
    EXPECT_EQ(queuedTargets(), (std::vector<std::string>{versionDocument, versionDocument}));
}

// Values set outside their ranges are clamped by save both in memory and in the file. Positions
// are written only once they are set.
TEST_F(GeneralConfigTest, SavingWritesEveryEntryInFileOrderAndClampsTheRanges) {
    writeFile(file, withID(""));
    ASSERT_TRUE(settings().load());
    GeneralConfig& c = settings();
    // Below the hide time's lower end of 3.
    c.reportHideTime = 1;
    // Above the show mode's upper end of 3.
    c.reportShowMode = 7;
    c.shortReportPos = WndRect{1, 2, 3, 4};
    c.detailedReportPos = WndRect{5, 6, 7, 8};
    c.approachMonitorPos = WndRect{9, 10, 11, 12};
    c.touchdownIndicatorPos = WndRect{13, 14, 15, 16};
    c.set_va_github("air/line");
    // The save clamps first and then writes, so the file and the fields agree: 1 becomes 3 and 7
    // becomes 3.
    ASSERT_TRUE(c.save());
    EXPECT_EQ(c.reportHideTime, 3);
    EXPECT_EQ(c.reportShowMode, 3);

    // The whole text is compared: every key in file order, va after loadOldReports, and each pos
    // group after its enabled flag.
    EXPECT_EQ(readFile(file),
              "{\n"
              "    \"units\": {\n"
              "        \"rwy_dimensions_in_ft\": false\n"
              "    },\n"
              "    \"report\": {\n"
              "        \"hide_time\": 3,\n"
              "        \"show_mode\": 3,\n"
              "        \"auto_save\": true,\n"
              "        \"short\": {\n"
              "            \"enabeld\": true,\n"
              "            \"pos\": {\n"
              "                \"left\": 1,\n"
              "                \"top\": 2,\n"
              "                \"right\": 3,\n"
              "                \"bottom\": 4\n"
              "            }\n"
              "        },\n"
              "        \"detailed\": {\n"
              "            \"pos\": {\n"
              "                \"left\": 5,\n"
              "                \"top\": 6,\n"
              "                \"right\": 7,\n"
              "                \"bottom\": 8\n"
              "            }\n"
              "        }\n"
              "    },\n"
              "    \"dev_mode\": false,\n"
              "    \"online_mode\": true,\n"
              "    \"anonymous_usage_data\": true,\n"
              "    \"show_splashScreen\": true,\n"
              "    \"loadOldReports\": true,\n"
              "    \"va\": {\n"
              "        \"github\": \"air/line\"\n"
              "    },\n"
              "    \"approachMonitor\": {\n"
              "        \"enabled\": true,\n"
              "        \"pos\": {\n"
              "            \"left\": 9,\n"
              "            \"top\": 10,\n"
              "            \"right\": 11,\n"
              "            \"bottom\": 12\n"
              "        }\n"
              "    },\n"
              "    \"touchdownIndicator\": {\n"
              "        \"enabled\": false,\n"
              "        \"pos\": {\n"
              "            \"left\": 13,\n"
              "            \"top\": 14,\n"
              "            \"right\": 15,\n"
              "            \"bottom\": 16\n"
              "        }\n"
              "    },\n"
              "    \"userID\": \"" +
                  kStoredID + "\"\n}");

    // What was written reads back to the same settings.
    const GeneralConfig written = c;
    // Clears the components and reads the file from disk again into the same shared object, so
    // what is compared is what was written.
    gwtest::resetComponents();
    settings().init(file.string());
    ASSERT_TRUE(settings().load());
    // compare leaves the user ID and some positions out, as the next test shows, so the touchdown
    // position and the ID are checked on their own.
    EXPECT_TRUE(settings().compare(written));
    EXPECT_EQ(settings().touchdownIndicatorPos, written.touchdownIndicatorPos);
    EXPECT_EQ(settings().getUserIDString(), kStoredID);
}

// Clamping at both ends: 20000 becomes 9999 and -2 becomes 0, while the edge values 3, 0, 9999 and
// 3 are kept as they are.
TEST_F(GeneralConfigTest, SavingClampsBothEndsOfTheRanges) {
    struct Case {
        int hideTime, showMode, savedHideTime, savedShowMode;
    };
    for (const Case& k : {Case{20000, -2, 9999, 0}, Case{3, 0, 3, 0}, Case{9999, 3, 9999, 3}}) {
        settings().reportHideTime = k.hideTime;
        settings().reportShowMode = k.showMode;
        // Saves without any load first, straight to the file set up by SetUp.
        ASSERT_TRUE(settings().save());
        EXPECT_EQ(settings().reportHideTime, k.savedHideTime);
        EXPECT_EQ(settings().reportShowMode, k.savedShowMode);
        // The file holds the clamped hide time, not the value that was set.
        EXPECT_NE(readFile(file).find("\"hide_time\": " + std::to_string(k.savedHideTime)),
                  std::string::npos);
    }
}

// An unreadable file survives the load and is moved aside only when the first save replaces it.
TEST_F(GeneralConfigTest, AnUnreadableFileIsMovedAsideByTheFirstSaveOnly) {
    const std::string broken = "{\"userID\": \"" + kStoredID + "\", \"dev_mode\": tru";
    writeFile(file, broken);
    LogWatch log;
    // A parse failure returns false and leaves the broken bytes in place.
    EXPECT_FALSE(settings().load());
    EXPECT_EQ(readFile(file), broken);

    ASSERT_TRUE(settings().save());
    // The load logs the read error, and the save later logs where the file went.
    EXPECT_TRUE(log.inOrder({"Could not load file (" + file.string() + ") : ",
                             "could not be read and was moved aside as " + file.string() +
                                 ".unreadable"}));
    EXPECT_EQ(readFile(file.string() + ".unreadable"), broken);

    // The next save replaces the new file as usual and leaves the copy alone.
    fs::remove(file.string() + ".unreadable");
    ASSERT_TRUE(settings().save());
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
}

// The settings window applies its edit copy by assignment, and report windows
// save their places in between: neither may lose the pilot's broken file.
TEST_F(GeneralConfigTest, AnEditCopyNeitherBringsBackNorClearsTheUnreadableFile) {
    // The broken file is written again later in the test, so its text is kept here.
    const std::string broken = "{\"userID\": \"" + kStoredID + "\", \"dev_mode\": tru";
    const std::string aside = file.string() + ".unreadable";
    writeFile(file, broken);
    ASSERT_FALSE(settings().load());

    // A copy applied before any save leaves the broken file to be moved aside.
    const GeneralConfig earlyCopy = settings();
    // Assigning a copy taken before any save keeps the pending move-aside, and the next save still
    // moves the file aside.
    settings() = earlyCopy;
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(readFile(aside), broken);

    // Starts over: the broken file is back and loaded again, with nothing moved aside.
    fs::remove(aside);
    writeFile(file, broken);
    ASSERT_FALSE(settings().load());
    const GeneralConfig editCopy = settings();         // the settings window opens
    settings().shortReportPos = WndRect{1, 2, 3, 4};   // a report window saves its place
    // This save moves the broken file aside. The editCopy taken before it must not cause a second
    // move.
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(readFile(aside), broken);
    const std::string written = readFile(file);

    settings() = editCopy;  // the pilot applies
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(readFile(aside), broken);
    // Applying the old copy does not move the new file aside again: nothing goes to a numbered .1
    // name.
    EXPECT_FALSE(fs::exists(aside + ".1"));
    EXPECT_NE(readFile(file), written);  // saved in place: the place is gone with the copy
    EXPECT_EQ(readFile(file).find("\"pos\""), std::string::npos);
}

// When .unreadable already exists, the next broken file goes to .unreadable.1, and the earlier one
// is left as it was.
TEST_F(GeneralConfigTest, AnUnreadableFileNeverReplacesOneMovedAsideEarlier) {
    const std::string aside = file.string() + ".unreadable";
    writeFile(aside, "the first broken file");
    writeFile(file, "{\"second\": ");
    LogWatch log;
    ASSERT_FALSE(settings().load());
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(readFile(aside), "the first broken file");
    EXPECT_EQ(readFile(aside + ".1"), "{\"second\": ");
    EXPECT_TRUE(log.inOrder({"could not be read and was moved aside as " + aside + ".1"}));
}

// A pilot may keep the settings elsewhere behind a link: the link stays, its
// target is moved aside beside itself and written anew.
TEST_F(GeneralConfigTest, AnUnreadableFileBehindALinkIsMovedAsideAtItsTarget) {
    // The link sits at the settings path and points to a file in another folder.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path real = elsewhere / "general.cfg";
    writeFile(real, "{");
    // The settings path becomes a symbolic link to the broken file.
    fs::create_symlink(real, file);
    ASSERT_FALSE(settings().load());
    ASSERT_TRUE(settings().save());

    // The save writes through the link and does not replace the link itself.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), real);
    // The moved-aside file is placed beside the link's target, not beside the link.
    EXPECT_EQ(readFile(real.string() + ".unreadable"), "{");
    EXPECT_NE(readFile(real).find("\"userID\""), std::string::npos);
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
}

// The value the pilot wrote under a wrong-typed key is not lost to the next
// ordinary save: the file is kept beside it first, once.
TEST_F(GeneralConfigTest, AFileWithAWrongTypedKeyIsKeptOnceBeforeASaveReplacesIt) {
    // A file with a wrong-typed key is copied to .rejected only by the first save that replaces
    // it.
    const std::string copy = file.string() + ".rejected";
    const std::string wrote = withID("\"report\": {\"hide_time\": \"2 minutes\"}");
    writeFile(file, wrote);
    LogWatch log;
    EXPECT_FALSE(settings().load());
    // Loading alone writes no copy.
    EXPECT_FALSE(fs::exists(copy));  // loading writes nothing

    // Any save triggers the copy, here one made for a window position.
    settings().shortReportPos = WndRect{1, 2, 3, 4};  // a report window saves its place
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(readFile(copy), wrote);
    // The copy is logged after the save line, with the file path and the copy's path.
    EXPECT_TRUE(log.inOrder({"report.hide_time has the wrong type", "Save File: ",
                             "The settings file (" + file.string() +
                                 ") held a key of the wrong type; it is kept as " + copy}));
    // The wrong-typed hide time was replaced by its default, 60.
    EXPECT_NE(readFile(file).find("\"hide_time\": 60"), std::string::npos);

    ASSERT_TRUE(settings().save());  // the file holds no wrong key any more
    // The second save finds no wrong key in the file and makes no new copy, so the message still
    // appears once.
    EXPECT_EQ(log.count("held a key of the wrong type"), 1);

    // The same file again (the pilot restored it): its copy is there already.
    writeFile(file, wrote);
    EXPECT_FALSE(settings().load());
    ASSERT_TRUE(settings().save());
    // Restoring and saving the same file again logs the same .rejected path a second time and
    // makes no numbered copy.
    EXPECT_EQ(log.count("held a key of the wrong type; it is kept as " + copy), 2);
    EXPECT_FALSE(fs::exists(copy + ".1"));
}

// Each load clears the stored document first, so a failed parse leaves an empty object, not the
// previous file's content.
TEST_F(GeneralConfigTest, TheDocumentIsAnEmptyObjectFromTheStartOfEveryLoad) {
    writeFile(file, withID("\"dev_mode\": true"));
    ASSERT_TRUE(settings().load());
    EXPECT_EQ(settings().getDocument()["dev_mode"], true);

    writeFile(file, "{\"dev_mode\": tr");
    EXPECT_FALSE(settings().load());
    EXPECT_EQ(settings().getDocument(), nlohmann::ordered_json::object());
}

// A successful load cancels the move-aside that the earlier failed load had left pending.
TEST_F(GeneralConfigTest, AReadableFileAfterAnUnreadableOneIsNotMovedAside) {
    writeFile(file, "{");
    EXPECT_FALSE(settings().load());
    writeFile(file, withID(""));
    EXPECT_TRUE(settings().load());
    ASSERT_TRUE(settings().save());
    EXPECT_FALSE(fs::exists(file.string() + ".unreadable"));
}

// With the file read-only, save returns false, logs the path and leaves the old content in place.
TEST_F(GeneralConfigTest, AWriteProtectedFileIsLeftAsItIsAndTheSaveFails) {
    writeFile(file, withID("\"dev_mode\": true"));
    ASSERT_TRUE(settings().load());
    fs::permissions(file, fs::perms::owner_read);
    settings().devMode = false;
    LogWatch log;
    EXPECT_FALSE(settings().save());
    EXPECT_TRUE(log.inOrder({"Could not save file (" + file.string() + ") : "}));
    EXPECT_EQ(readFile(file), withID("\"dev_mode\": true"));
}

// The byte 0xFF is not valid UTF-8. It is written as U+FFFD, whose UTF-8 bytes are EF BF BD, and
// the save still succeeds.
TEST_F(GeneralConfigTest, ATextThatIsNotUtf8IsSavedWithAReplacementCharacter) {
    writeFile(file, withID("\"dev_mode\": true"));
    ASSERT_TRUE(settings().load());
    settings().set_va_github("air/line\xff");
    EXPECT_TRUE(settings().save());
    EXPECT_NE(readFile(file).find("air/line\xef\xbf\xbd"), std::string::npos);
}

// Save creates only the settings file's own folder. With a folder above it missing, it creates
// nothing, prints nothing to stderr and fails.
TEST_F(GeneralConfigTest, AMissingFolderAboveTheSettingsFolderFailsTheSave) {
    const fs::path deep = dir / "missing" / "Glideward" / "general.cfg";
    settings().init(deep.string());
    LogWatch log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(settings().save());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.inOrder({"Could not save file (" + deep.string() + ") : "}));
    EXPECT_FALSE(fs::exists(deep.parent_path()));
}

// compare ignores devMode, the user ID, the detailed position and differing values of the
// short-report position, so a and b compare equal.
TEST_F(GeneralConfigTest, CompareLooksAtTheEditedSettingsOnly) {
    GeneralConfig a;
    GeneralConfig b;
    b.devMode = true;
    b.setUserID(kStoredID);
    a.shortReportPos = WndRect{1, 1, 1, 1};
    b.shortReportPos = WndRect{2, 2, 2, 2};
    b.detailedReportPos = WndRect{3, 3, 3, 3};
    EXPECT_TRUE(a.compare(b));

    // Each change is applied alone to a copy of a and must make compare return false. Removing the
    // short-report position counts, although changing its value does not.
    const std::vector<std::function<void(GeneralConfig&)>> differences = {
        [](GeneralConfig& c) { c.reportAutoSave = false; },
        [](GeneralConfig& c) { c.showSplashScreen = false; },
        [](GeneralConfig& c) { c.rwyDimensionsInFt = true; },
        [](GeneralConfig& c) { c.reportHideTime = 5; },
        [](GeneralConfig& c) { c.reportShowMode = 2; },
        [](GeneralConfig& c) { c.shortReportEnabled = false; },
        [](GeneralConfig& c) { c.anonymousUsageData = false; },
        [](GeneralConfig& c) { c.approachMonitorEnabled = false; },
        [](GeneralConfig& c) { c.touchdownIndicatorEnabled = true; },
        [](GeneralConfig& c) { c.loadOldReports = false; },
        [](GeneralConfig& c) { c.shortReportPos.reset(); },
        [](GeneralConfig& c) { c.set_va_github("air/line"); },
    };
    for (std::size_t i = 0; i < differences.size(); ++i) {
        GeneralConfig changed = a;
        differences[i](changed);
        EXPECT_FALSE(a.compare(changed)) << "difference " << i;
    }
}

TEST_F(GeneralConfigTest, OnlineModeActsOnlyOnAChange) {
    LogWatch log;
    // The constructor leaves online mode off, so switching it off logs nothing and queues nothing.
    settings().set_onlineMode(false);
    EXPECT_TRUE(log.lines().empty()) << log.dump();
    settings().set_onlineMode(true);
    settings().set_onlineMode(true);
    settings().set_onlineMode(false);
    EXPECT_TRUE(log.inOrder({"GW OnlineMode ENABLED", "GW OnlineMode DISABLED"}));
    // Only the change to on queues a request; the repeated true and the switch back to off queue
    // none.
    EXPECT_EQ(queuedTargets().size(), 1u);
}

TEST_F(GeneralConfigTest, ClearingTheRepositoryResetsTheAirlinesVersionInformation) {
    // Sets the version-information flags to the opposite of what clearing the repository must
    // leave.
    VAInfo::Instance()->use_custom = true;
    VAInfo::Instance()->revert_to_default = false;
    VAInfo::Instance()->isOnlineEvent(true);
    settings().set_va_github("");
    EXPECT_FALSE(VAInfo::Instance()->isOnline());
    EXPECT_FALSE(VAInfo::Instance()->use_custom);
    EXPECT_TRUE(VAInfo::Instance()->revert_to_default);
    // An empty repository files no version request.
    EXPECT_TRUE(queuedTargets().empty());
}

TEST_F(GeneralConfigTest, TheUserIDIsShortenedForLogLines) {
    // setUserID and getUserIDString round-trip the text unchanged.
    settings().setUserID(kStoredID);
    EXPECT_EQ(settings().getUserIDString(), kStoredID);
    // The log form keeps the first eight characters and adds a fixed three-byte marker, so no log
    // line shows the full ID.
    EXPECT_EQ(settings().getUserIDLogString(), "2f1e7a52\xE2\x80\xA6");
}

}  // namespace
