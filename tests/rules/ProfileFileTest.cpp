// The profile file on disk: what each kind of file yields when an aircraft's
// profile is loaded, saving (limits, folder, atomic replacement, locked files
// and folders) and the default profile shipped with the plug-in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "ProfileTestSupport.h"
#include "Unprivileged.h"
#include "rules/AircraftConfig.h"
#include "ui/WelcomeWindow.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {
// Every profile built below for ICAO A320 and author Abcdefgh is expected at this path. Its file
// name holds only Abcde of that author, so the tests also pin down how the name is derived.
const std::string kPath = "./Output/preferences/Glideward/aircraftConfigs/A320_by_Abcde.gwcfg";

// What the default profile becomes for this aircraft: its rules, this aircraft's names.
std::string defaultFileFor(const std::string& icao, const std::string& author) {
    // A profile built fresh for the given ICAO and author, dumped with indent 4. Comparing file
    // text against it checks both the default rules and the exact byte layout that saving the
    // default writes.
    return AircraftConfig(icao, author, false).to_json().dump(4);
}

// A file that loads successfully. Its taxi speed of 12 differs from the 30 of the defaults, so a
// test can tell which rules ended up in the profile.
const char* kValidProfile = R"({
    "enabled": true,
    "acf": {"icao": "A320", "author": "Abcdefgh"},
    "speed": {"taxi": 12},
    "autoUpdate": false,
    "checkHeights": [{"name": "Visual", "height": 500}],
    "requirementGroups": [{"name": "Stable", "requirements": [{"name": "Sink", "primaryCondition": "1"}]}]
})";
}  // namespace

// The shipped file must match, byte for byte, the dump of a profile whose ICAO and author are both
// "default". A change to the built-in defaults therefore needs the shipped file written again, and
// the reverse.
TEST(DefaultProfileTest, ShippedFileIsTheWrittenFormOfTheDefaults) {
    const std::string shipped = readFile(std::string(GW_SOURCE_DIR) + "/rules/default_profile.gwcfg");
    EXPECT_EQ(shipped, defaultFileFor("default", "default"));
}

// The tests below write into the simulator, plugin and profile folders that the
// SimulatorFolderTest fixture provides.
class ProfileFileTest : public SimulatorFolderTest {};

TEST_F(ProfileFileTest, EachKindOfFileGivesItsOutcome) {
    // Unchanged means the file is left as the case wrote it, or still absent. Default means it was
    // replaced by the default profile's text for this aircraft.
    enum class FileAfter { Unchanged, Default };
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        bool result;
        // Each line of logInOrder must appear after the one before it. No fragment of notLogged
        // may appear anywhere in the log.
        std::vector<std::string> logInOrder;
        std::vector<std::string> notLogged;
        int taxiSpeedAfter;  // 12 from the valid file, 30 from the default profile or defaults
        FileAfter fileAfter;
        // rejectedCopy requires a ".rejected" file holding the case's content. newAircraftNotice
        // requires the welcome window to have been shown once, marked as a new aircraft.
        bool rejectedCopy;
        bool newAircraftNotice;
    };
    // The lines every fall-back to the default profile logs, in this order: the plugin path, a
    // successful load of the default, the autosave and the save to kPath.
    const std::vector<std::string> defaultLines = {
        "[DEBUG] Plugin path:" + fs::current_path().string() + "/Resources/plugins/Glideward\n",
        "[INFO] Loaded default profile successfully.", "[DEBUG] Autosave default profile.",
        "[DEBUG] Save File: " + kPath};
    // Appends the default-profile lines after a case's own lines, so the fall-back is checked to
    // come after the line that explains it.
    const auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), defaultLines.begin(), defaultLines.end());
        return head;
    };
    const std::string loadLine = "[DEBUG] LoadFile(" + kPath + ")";
    const std::string newAircraft = "[INFO] Could not load aircraft config. Loading default profile.";
    // Absent, null, {} and [] all count as a new aircraft. Parseable JSON that from_json refuses
    // is kept aside and replaced, with no new-aircraft notice. Text that is not JSON, including
    // zero bytes, is left on disk untouched and nothing is saved.
    const Case cases[] = {
        {"absent", std::nullopt, false,
         with({loadLine, "[INFO] AircraftConfig does not exist yet", newAircraft}),
         {"[ERROR]", "[FATAL]"}, 30, FileAfter::Default, false, true},
        {"null", "null", false, with({loadLine, newAircraft}),
         {"does not exist yet", "[ERROR]"}, 30, FileAfter::Default, false, true},
        {"empty object", "{}", false, with({loadLine, newAircraft}), {"[ERROR]"}, 30,
         FileAfter::Default, false, true},
        {"empty array", " [ ]\n", false, with({loadLine, newAircraft}), {"[ERROR]"}, 30,
         FileAfter::Default, false, true},
        {"valid", kValidProfile, true, {loadLine}, {"[INFO]", "[ERROR]", "Save File"}, 12,
         FileAfter::Unchanged, false, false},
        {"rejected", R"({"speed": 25, "requirementGroups": []})", false,
         with({loadLine, "[ERROR] JSON exception in (bool AircraftConfig::from_json(",
               "[ERROR] Rejected aircraft profile kept as " + kPath + ".rejected",
               "[INFO] Could not parse aircraft profile. Loading default profile."}),
         {newAircraft}, 30, FileAfter::Default, true, false},
        {"not JSON", "{\"enabled\": tru", false,
         {loadLine, "[ERROR] Could not load file (" + kPath + ") : [json.exception.parse_error"},
         {"[INFO]", "Save File"}, 30, FileAfter::Unchanged, false, false},
        {"zero bytes", "", false, {loadLine, "[ERROR] Could not load file (" + kPath + ") : "},
         {"[INFO]", "Save File"}, 30, FileAfter::Unchanged, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a profile folder, so a file or rejected copy from the case
        // before cannot affect it.
        fs::remove_all(kProfileFolder);
        if (c.content) {
            // The folder is made only when the case has a file. In the absent case, load itself
            // must create it to save the default.
            fs::create_directory(kProfileFolder);
            writeFile(kPath, *c.content);
        }
        AircraftConfig profile("A320", "Abcdefgh", false);
        ProfileLog log;
        EXPECT_EQ(profile.load(), c.result);

        // at is one past the previous match, so each search starts after it. For example, a match
        // at index 0 makes the next search start at 1. A missing line leaves at unchanged, so the
        // lines after it are still checked.
        int at = 0;
        for (const std::string& line : c.logInOrder) {
            const int found = log.indexOf(line, at);
            EXPECT_GE(found, 0) << "missing or out of order: " << line << "\n" << log.dump();
            if (found >= 0) at = found + 1;
        }
        for (const std::string& fragment : c.notLogged) EXPECT_FALSE(log.has(fragment)) << log.dump();

        EXPECT_EQ(profile.taxiSpeed, c.taxiSpeedAfter);
        EXPECT_EQ(profile.getICAO(), "A320");
        EXPECT_EQ(profile.getAuthor(), "Abcdefgh");
        // Both the file and the profile in memory must equal a freshly built default for this
        // aircraft, keeping its ICAO and author.
        if (c.fileAfter == FileAfter::Default) {
            EXPECT_EQ(readFile(kPath), defaultFileFor("A320", "Abcdefgh"));
            EXPECT_EQ(profile, AircraftConfig("A320", "Abcdefgh", false));
        } else {
            // Otherwise the file exists exactly when the case wrote one and keeps those bytes. A
            // file that fails to parse is never overwritten.
            EXPECT_EQ(fs::exists(kPath), c.content.has_value());
            if (c.content) {
                EXPECT_EQ(readFile(kPath), *c.content);
            }
        }
        EXPECT_EQ(fs::exists(kPath + ".rejected"), c.rejectedCopy);
        // The welcome-window line is logged exactly once for a new aircraft and never in the other
        // cases.
        EXPECT_EQ(log.count("[DEBUG] Show welcome window(0,1)"), c.newAircraftNotice ? 1 : 0);
        if (c.newAircraftNotice) {
            EXPECT_TRUE(WelcomeWindow::Instance()->GetVisible());
            EXPECT_TRUE(WelcomeWindow::Instance()->newAircraft);
            EXPECT_FALSE(WelcomeWindow::Instance()->firstUse);
            // Hidden again so that the next case's visibility checks do not see this case's
            // window.
            WelcomeWindow::Instance()->SetVisible(false);
        }
        if (c.rejectedCopy) {
            // The copy kept aside holds the rejected file byte for byte.
            EXPECT_EQ(readFile(kPath + ".rejected"), *c.content);
        }
    }
}

// Beyond the taxi speed, the same valid text must fill autoUpdate, the check heights and the
// requirement groups.
TEST_F(ProfileFileTest, AValidFileIsReadWithAllItsRules) {
    fs::create_directory(kProfileFolder);
    writeFile(kPath, kValidProfile);
    AircraftConfig profile("A320", "Abcdefgh", false);
    ASSERT_TRUE(profile.load());
    EXPECT_FALSE(profile.autoUpdate);
    ASSERT_EQ(profile.checkHeights.size(), 1u);
    EXPECT_EQ(profile.checkHeights[0].getHeight(), 500);
    ASSERT_EQ(profile.requirementGroups.size(), 1u);
    EXPECT_EQ(profile.requirementGroups[0].getGroupOrReqName(), "Stable");
}

TEST_F(ProfileFileTest, SavedFileReadsBackEqual) {
    // An author with a non-ASCII character in valid UTF-8, together with a replacement dataref, a
    // requirement group and a check height, so that every part goes through a save and a load.
    AircraftConfig original("A320", "Zibo \xc3\xa9quipe", false);
    original.taxiSpeed = 15;
    original.replaceDref.emplace_back("sim/a", "zibo/a");
    original.requirementGroups.emplace_back(Requirement{});
    original.checkHeights.push_back(CheckHeight("ILS", 800, "1", "Precision"));
    fs::create_directory(kProfileFolder);
    ASSERT_TRUE(original.save());

    const std::string text = readFile(original.path);
    EXPECT_EQ(text, original.to_json().dump(4));  // indent 4, no newline at the end
    EXPECT_NE(text.find("Zibo \xc3\xa9quipe"), std::string::npos);  // not escaped

    AircraftConfig read("A320", "Zibo \xc3\xa9quipe", false);
    ASSERT_TRUE(read.load());
    // The replacement datarefs are compared on their own as well as through profile equality.
    EXPECT_EQ(read, original);
    EXPECT_EQ(read.replaceDref, original.replaceDref);
}

TEST_F(ProfileFileTest, AnAuthorThatIsNotUtf8IsSavedAndReadBack) {
    // The author comes from the aircraft file as raw bytes.
    AircraftConfig profile("A320", "Caf\xe9", false);
    profile.taxiSpeed = 12;
    fs::create_directory(kProfileFolder);
    ASSERT_TRUE(profile.save());
    const std::string text = readFile(profile.path);
    EXPECT_NE(text.find("Caf\xef\xbf\xbd"), std::string::npos) << text;  // U+FFFD

    // The file holds the author as it could be written; it is still this
    // aircraft's author, which the profile keeps as the aircraft gives it.
    AircraftConfig read("A320", "Caf\xe9", false);
    ProfileLog log;
    ASSERT_TRUE(read.load());
    EXPECT_EQ(read.taxiSpeed, 12);
    // The profile keeps the author exactly as the aircraft gives it, even though the file holds a
    // replacement character in its place.
    EXPECT_EQ(read.getAuthor(), "Caf\xe9");
    EXPECT_FALSE(log.has("missmatch")) << log.dump();

    // An author whose bytes the file replaces the same way cannot be told
    // apart from it; one that the file holds differently can.
    AircraftConfig other("A320", "Caf\xe8", false);
    // init with the first profile's path makes this profile read that same file rather than one
    // named after its own author.
    other.init(profile.path);
    ProfileLog otherLog;
    ASSERT_TRUE(other.load());
    EXPECT_FALSE(otherLog.has("missmatch")) << otherLog.dump();
    AircraftConfig utf8("A320", "Caf\xc3\xa9", false);
    utf8.init(profile.path);
    ProfileLog utf8Log;
    ASSERT_TRUE(utf8.load());
    // This author's UTF-8 bytes differ from the replacement character in the file. The mismatch is
    // logged exactly once, and load still succeeds.
    EXPECT_EQ(utf8Log.count("[ERROR] Aircraft Author missmatch."), 1) << utf8Log.dump();
}

TEST_F(ProfileFileTest, SavingLimitsTheTaxiSpeedInTheProfileToo) {
    fs::create_directory(kProfileFolder);
    // Each pair is a given speed and the speed stored. Saving clamps into 3..30 in both the member
    // and the file: 2 and -4 become 3, 45 becomes 30, and 3, 17 and 30 stay as they are.
    for (const auto& [given, stored] : {std::pair{2, 3}, {3, 3}, {17, 17}, {30, 30}, {45, 30}, {-4, 3}}) {
        AircraftConfig profile("A320", "Abcdefgh", false);
        profile.taxiSpeed = given;
        ASSERT_TRUE(profile.save());
        EXPECT_EQ(profile.taxiSpeed, stored) << given;
        EXPECT_EQ(ordered_json::parse(readFile(kPath))["speed"]["taxi"], stored) << given;
    }
}

// The file's text written a record at a time (for a worker that must stop
// at once) is the text the JSON library writes for the whole document; a
// stop leaves part of it.
TEST_F(ProfileFileTest, TheFilesTextWrittenARecordAtATimeIsTheLibrarysText) {
    // Covers check heights with and without a condition, a requirement with a tolerance, a
    // description whose newline and quotes must be escaped, a group with no name, and an empty
    // group.
    AircraftConfig rich("A320", "Abcdefgh", false);
    ASSERT_TRUE(rich.from_json(ordered_json::parse(R"({"acf": {"icao": "A320", "author": "Abcdefgh"},
        "checkHeights": [{"name": "Visual", "height": 500}, {"name": "ILS", "height": 1000, "primaryCondition": "1"}],
        "requirementGroups": [
            {"name": "Stable", "requirements": [{"name": "Sink", "primaryCondition": "1", "tolerance": 200},
                                                {"name": "Speed", "primaryCondition": "0", "secondaryCondition": "1 > 0",
                                                 "description": "Line one\nline \"two\""}]},
            {"requirements": [{"name": "Alone", "type": 0, "primaryCondition": "1"}]},
            {"name": "Empty", "requirements": []}]})"),
                               false));
    ASSERT_EQ(rich.requirementGroups.size(), 3u);
    // Covers a taxi speed above the limit, a replacement dataref with a byte that is not UTF-8,
    // and a group whose requirements are null.
    AircraftConfig odd("A320", "Caf\xe9", false);  // an author that is not UTF-8
    odd.taxiSpeed = 45;
    odd.replaceDref = {{"sim/a", "zibo/a"}, {"sim/b", "zibo/\xe9"}};
    odd.requirementGroups.emplace_back(ordered_json{{"requirements", nullptr}}, true);  // none: null
    odd.requirementGroups.emplace_back(ordered_json{{"name", "Named"}, {"requirements", {{{"name", "R"}}}}}, true);
    // Has no requirement groups, so the stop check below is skipped for it.
    const AircraftConfig empty("B738", "Zibo", false);
    for (const AircraftConfig* profile : {&std::as_const(rich), &std::as_const(odd), &empty}) {
        SCOPED_TRACE(profile->getAuthor());
        ordered_json document = profile->to_json();
        // The expected text stores the taxi speed clamped as saving stores it. For the odd
        // profile, 45 becomes 30.
        document["speed"]["taxi"] = std::clamp(profile->taxiSpeed, 3, 30);
        // Indent 4, no ASCII escaping, and invalid UTF-8 replaced rather than thrown, as the JSON
        // library's replace error handler does.
        const std::string whole = document.dump(4, ' ', false, nlohmann::detail::error_handler_t::replace);
        std::string text;
        // A stop check that always answers false lets the writer finish. It must then report
        // success with the library's text.
        ASSERT_TRUE(profile->writeFileText(text, [] { return false; }));
        EXPECT_EQ(text, whole);
        EXPECT_EQ(profile->fileText(), whole);

        int asked = 0;
        std::string part;
        if (!profile->requirementGroups.empty()) {
            // The check answers true on its fourth call, after three false answers. The writer
            // must stop there without asking again and report failure. What it wrote must be a
            // strict prefix of the whole text.
            EXPECT_FALSE(profile->writeFileText(part, [&asked] { return ++asked > 3; }));
            EXPECT_EQ(asked, 4);
            EXPECT_EQ(whole.compare(0, part.size(), part), 0) << part;
            EXPECT_LT(part.size(), whole.size());
        }
    }
}

TEST_F(ProfileFileTest, SavingCreatesTheProfileFolderButNotItsParents) {
    AircraftConfig profile("A320", "Abcdefgh", false);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(profile.save());
    // On the first save the folder is missing, and its creation is reported on stderr with the
    // file path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Directory Created: " + kPath + "\n");
    EXPECT_TRUE(fs::exists(kPath));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(profile.save());  // folder exists now: nothing to say
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Removing Output takes away the profile folder's parents. Saving must then fail with one
    // error line and must not create them again.
    fs::remove_all("Output");
    ProfileLog log;
    EXPECT_FALSE(profile.save());
    EXPECT_EQ(log.count("[ERROR] Could not save file (" + kPath + ") : "), 1) << log.dump();
    EXPECT_FALSE(fs::exists("Output"));
}

TEST_F(ProfileFileTest, AnEmptyProfileIsNeverSavedOrLoaded) {
    // A profile constructed with no ICAO or author. Save, load and loading the default each abort
    // with their own debug line and create no folder.
    AircraftConfig profile;
    profile.init(kPath);
    ProfileLog log;
    EXPECT_FALSE(profile.save());
    EXPECT_FALSE(profile.load());
    profile.loadDefaultProfile(true);
    EXPECT_TRUE(log.has("[DEBUG] AircraftConfig::save: ICAO/Author not set. Aborting."));
    EXPECT_TRUE(log.has("[DEBUG] AircraftConfig::load: ICAO/Author not set. Aborting."));
    EXPECT_TRUE(log.has("[DEBUG] AircraftConfig::loadDefaultProfile: ICAO/Author not set. Aborting."));
    EXPECT_FALSE(fs::exists(kProfileFolder));
}

TEST_F(ProfileFileTest, AWriteProtectedProfileIsLeftAlone) {
    fs::create_directory(kProfileFolder);
    const std::string locked = R"({"speed": 25})";  // rejected: the default would replace it
    writeFile(kPath, locked);
    // Read-only for everyone, so replacing the file with the default must fail while the folder
    // stays writable.
    fs::permissions(kPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    AircraftConfig profile("A320", "Abcdefgh", false);
    ProfileLog log;
    EXPECT_FALSE(profile.load());
    EXPECT_EQ(readFile(kPath), locked);
    // The rejected copy is still written beside the locked file, because the folder itself is
    // writable.
    EXPECT_EQ(readFile(kPath + ".rejected"), locked);
    EXPECT_EQ(log.count("[ERROR] Could not save file (" + kPath + ") : File is write-protected"), 1)
        << log.dump();
    EXPECT_EQ(profile.taxiSpeed, 30);  // the default's rules apply for this flight

    profile.taxiSpeed = 10;
    // A later explicit save also fails and leaves the locked text in place.
    EXPECT_FALSE(profile.save());
    EXPECT_EQ(readFile(kPath), locked);

    // Every later load rejects the locked file again: it is kept once.
    for (int load = 0; load < 3; ++load) {
        AircraftConfig again("A320", "Abcdefgh", false);
        EXPECT_FALSE(again.load());
    }
    // The copy is kept only on the first rejection. Each of the three later loads logs that it is
    // already kept.
    EXPECT_EQ(log.count("[ERROR] Rejected aircraft profile kept as "), 1) << log.dump();
    EXPECT_EQ(log.count("[ERROR] Rejected aircraft profile already kept as " + kPath + ".rejected"), 3);
    // The folder holds just the locked file and its one copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(kProfileFolder), fs::directory_iterator()), 2);
}

TEST_F(ProfileFileTest, AReadOnlyFolderKeepsEveryFileAndReportsTheFailure) {
    // The simulator folder is private to its creator; the unprivileged user must reach it.
    fs::permissions(root,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    fs::create_directory(kProfileFolder);
    writeFile(kPath, R"({"requirementGroups": 7, "replace_dref": [1]})");  // rejected
    // The profile folder loses its write bits, so neither a copy nor a save can be created in it.
    fs::permissions(kProfileFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    {
        AircraftConfig rejected("A320", "Abcdefgh", false);
        ProfileLog log;
        Unprivileged user;
        // Load runs while the Unprivileged object is alive. The file cannot be copied aside, so it
        // is not replaced: there is no save, though the default's taxi speed of 30 still applies
        // in memory.
        EXPECT_FALSE(rejected.load());
        // Without a copy aside the pilot's file is not replaced.
        EXPECT_TRUE(log.has("[ERROR] Could not keep the rejected aircraft profile (" + kPath +
                            ".rejected) : "))
            << log.dump();
        EXPECT_FALSE(log.has("Save File"));
        EXPECT_EQ(rejected.taxiSpeed, 30);
    }
    EXPECT_EQ(readFile(kPath), R"({"requirementGroups": 7, "replace_dref": [1]})");
    EXPECT_FALSE(fs::exists(kPath + ".rejected"));

    {
        AircraftConfig newAircraft("B738", "Zibo", false);
        ProfileLog log;
        Unprivileged user;
        // A new aircraft whose default cannot be written. The profile in memory still equals the
        // default built for it.
        EXPECT_FALSE(newAircraft.load());
        EXPECT_TRUE(log.has("[ERROR] Could not save file (" + newAircraft.path + ") : "))
            << log.dump();
        EXPECT_EQ(newAircraft, AircraftConfig("B738", "Zibo", false));
    }
    EXPECT_FALSE(fs::exists("Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg"));
    // Only the original rejected file remains in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(kProfileFolder), fs::directory_iterator()), 1);
}

TEST_F(ProfileFileTest, ARejectedCopyFromEarlierIsKeptBesideTheNewest) {
    fs::create_directory(kProfileFolder);
    // Earlier copies take .rejected and .rejected.1, so the new copy goes to the next free suffix,
    // .rejected.2, and the older copies keep their content.
    writeFile(kPath + ".rejected", "oldest");
    writeFile(kPath + ".rejected.1", "older");
    writeFile(kPath, R"({"enabled": "yes"})");
    AircraftConfig profile("A320", "Abcdefgh", false);
    ProfileLog log;
    EXPECT_FALSE(profile.load());
    EXPECT_EQ(log.count("[ERROR] Rejected aircraft profile kept as " + kPath + ".rejected.2"), 1)
        << log.dump();
    EXPECT_EQ(readFile(kPath + ".rejected"), "oldest");
    EXPECT_EQ(readFile(kPath + ".rejected.1"), "older");
    EXPECT_EQ(readFile(kPath + ".rejected.2"), R"({"enabled": "yes"})");
    // The pilot's file is replaced by the default once its copy is safe.
    EXPECT_EQ(readFile(kPath), defaultFileFor("A320", "Abcdefgh"));
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(kProfileFolder), fs::directory_iterator()), 4);
}

TEST_F(ProfileFileTest, AMissingOrBrokenDefaultProfileSavesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> defaultContent;
        std::string line;
    };
    // Each case removes this file and writes it again if needed, so a case only ever sees its own
    // default.
    const std::string defaultFile = (pluginFolder / "default_profile.gwcfg").string();
    const Case cases[] = {
        {"missing", std::nullopt, "[FATAL] Default profile not found (" + defaultFile + ")"},
        {"not JSON", "{", "[FATAL] Could not load default profile (" + defaultFile + ") = "},
        {"rejected", R"({"speed": 25})",
         "[FATAL] Could not load default profile. Using no profile at all."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(defaultFile);
        if (c.defaultContent) writeFile(defaultFile, *c.defaultContent);
        // No aircraft profile exists, so load must fall back to the default profile.
        fs::remove_all(kProfileFolder);
        AircraftConfig profile("A320", "Abcdefgh", false);
        // A taxi speed of 9 marks the rules from before the load. Keeping it shows that a failed
        // default leaves them unchanged.
        profile.taxiSpeed = 9;
        ProfileLog log;
        EXPECT_FALSE(profile.load());
        EXPECT_EQ(log.count(c.line), 1) << log.dump();
        EXPECT_FALSE(log.has("Save File"));
        EXPECT_FALSE(fs::exists(kPath));
        EXPECT_EQ(profile.taxiSpeed, 9);
    }
}

TEST_F(ProfileFileTest, LoadingTheDefaultProfileSavesOnlyWhenAsked) {
    AircraftConfig profile("A320", "Abcdefgh", false);
    profile.taxiSpeed = 9;
    profile.requirementGroups.emplace_back(Requirement{});
    // With false, the rules are reset to the default for this aircraft (speed 9 and the extra
    // group are gone) and nothing touches the disk. With true, the file is written as well.
    profile.loadDefaultProfile(false);
    EXPECT_EQ(profile, AircraftConfig("A320", "Abcdefgh", false));
    EXPECT_FALSE(fs::exists(kProfileFolder));
    profile.loadDefaultProfile(true);
    EXPECT_EQ(readFile(kPath), defaultFileFor("A320", "Abcdefgh"));
}

TEST_F(ProfileFileTest, APathIsLoggedAsItIs) {
    // The ICAO holds printf conversions. The log line must carry them literally, which shows the
    // path is not used as a format string.
    AircraftConfig profile("A%s%n%d", "x", false);
    ProfileLog log;
    profile.load();
    EXPECT_TRUE(log.has(
        "[DEBUG] LoadFile(./Output/preferences/Glideward/aircraftConfigs/A%s%n%d_by_x.gwcfg)\n"))
        << log.dump();
}

TEST_F(ProfileFileTest, AHostileAircraftNameStaysInTheProfileFolder) {
    AircraftConfig profile("../../../x", "A/B", false);
    ASSERT_TRUE(profile.save());
    std::vector<fs::path> written;
    // Walks everything under root and collects each .gwcfg except the shipped default, so a file
    // that escaped the profile folder would show up too.
    for (const auto& entry : fs::recursive_directory_iterator(root.parent_path() / root.filename()))
        if (entry.path().extension() == ".gwcfg" && entry.path().filename() != "default_profile.gwcfg")
            written.push_back(fs::relative(entry.path(), root));
    // Each slash in the ICAO and the author becomes an underscore and the dots are kept, so
    // "../../../x" becomes "_.._.._.._x" inside the profile folder.
    EXPECT_EQ(written, std::vector<fs::path>{std::string(kProfileFolder) + "/_.._.._.._x_by_A_B.gwcfg"});
}

TEST_F(ProfileFileTest, AReplacementDatarefTheSimulatorLacksDoesNotRejectTheFile) {
    // The settings window reloads the process-wide profile while its aircraft's
    // own plug-in has not published the replacement yet.
    const std::string stored = R"({"enabled": false, "speed": {"taxi": 12},
        "replace_dref": [{"old": "sim/flightmodel/position/y_agl", "new": "a320/agl"}]})";
    fs::create_directory(kProfileFolder);
    writeFile(kPath, stored);
    // Replaces the process-wide profile with a fresh A320 profile. The last line resets it so that
    // later tests do not inherit this one.
    AircraftConfig& live = *AircraftConfig::Instance();
    live = AircraftConfig("A320", "Abcdefgh", false);
    ASSERT_TRUE(live.load());
    ASSERT_EQ(live.replaceDref.size(), 1u);

    // Looked up in vain once, with the holder's line, however often it is read.
    ProfileLog log;
    EXPECT_TRUE(live.load());
    EXPECT_TRUE(live.load());
    // Two more loads, but the missing dataref is reported once, and that is the only error.
    EXPECT_EQ(log.count("[ERROR] Dataref not found (ManagedDataref):a320/agl"), 1) << log.dump();
    EXPECT_EQ(log.count("[ERROR]"), 1) << log.dump();
    EXPECT_FALSE(live.enabled);
    EXPECT_EQ(live.taxiSpeed, 12);
    // The file is untouched and no rejected copy exists: a replacement dataref the simulator lacks
    // does not reject the profile.
    EXPECT_EQ(readFile(kPath), stored);
    EXPECT_FALSE(fs::exists(kPath + ".rejected"));
    live = AircraftConfig();
}
