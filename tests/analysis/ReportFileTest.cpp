// A landing report on disk: the hand-written files read, checked and saved
// again byte for byte, the hash against edits, the files that cannot be
// read, and saving (folder, atomic replacement, refusals).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "ReportTestSupport.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace reporttest;

namespace {

// Every test here is skipped unless defaultSeed() holds, because the hashes in the hand-written
// report files only check out under the default salt.
class ReportFileTest : public ReportFolderTest {
protected:
    void SetUp() override {
        ReportFolderTest::SetUp();
        if (!defaultSeed()) GTEST_SKIP() << "the report files are signed with the default salt";
    }

    // Loads a file holding `text` from outside the reports folder.
    Report loaded(const std::string& text, bool* loadResult = nullptr) {
        writeFile("in.report", text);
        Report report;
        // load() returns whether the file could be read at all. report.valid says separately
        // whether the hash matched, so the tests that pass loadResult check the first while the
        // second is asserted on its own.
        const bool result = report.load("in.report");
        if (loadResult) *loadResult = result;
        return report;
    }
};

// Only the first occurrence is replaced. If `from` is not in the text, a non-fatal failure naming
// it is recorded and the text comes back unchanged, so a stale edit cannot pass as an untouched
// file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// For each golden file: it must load, hash-check, carry the expected id, and save to
// kReportsFolder + id + ".report" byte for byte identical to the input. That means writing
// reproduces the hand-written layout exactly, and nothing is logged as an error along the way.
TEST_F(ReportFileTest, HandWrittenFilesReadBackAndSaveUnchanged) {
    for (const Golden& golden : {kLanding, kGoAround, kNoApproach}) {
        SCOPED_TRACE(golden.file);
        LogWatch log;
        bool read = false;
        Report report = loaded(goldenText(golden), &read);
        ASSERT_TRUE(read);
        EXPECT_TRUE(report.valid) << log.dump();
        EXPECT_EQ(boost::uuids::to_string(report.analysis.id), golden.id);
        // save() names its file after the analysis id, not after the path the report was loaded
        // from, so the result is looked up in the reports folder.
        ASSERT_TRUE(report.save()) << log.dump();
        EXPECT_EQ(readFile(kReportsFolder + golden.id + ".report"), goldenText(golden));
        EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
    }
}

TEST_F(ReportFileTest, CompleteLandingReadsEveryRecord) {
    const Report report = loaded(goldenText(kLanding));
    ASSERT_TRUE(report.valid);
    EXPECT_EQ(report.version, semver::version(1, 3, 3));
    EXPECT_EQ(report.virtual_airline, "skyline-va/profiles");
    EXPECT_FALSE(report.serverStatus.has_value());
    // complete() is true here because the report holds both an approach and a rollout; either one
    // alone is not enough (see NewReport).
    EXPECT_TRUE(report.complete());
    const Analysis& a = report.analysis;
    ASSERT_TRUE(a.app.has_value());
    ASSERT_EQ(a.app->nav.size(), 3u);
    EXPECT_EQ(a.app->nav[0].type, 4);
    EXPECT_EQ(a.app->nav[1].type, 6);
    EXPECT_EQ(a.app->nav[2].type, 12);
    EXPECT_EQ(a.app->checkHeight.getName(), "ILS");
    EXPECT_EQ(a.app->begin.index, 1210u);
    EXPECT_EQ(boost::posix_time::to_iso_extended_string(a.app->begin.time), "2024-05-01T14:04:22.750000");
    EXPECT_EQ(a.app->sinkrate.max, -820.0f);
    EXPECT_EQ(a.app->kias.max, 141.3f);
    EXPECT_EQ(a.app->crossing_height, 52.5f);
    ASSERT_EQ(a.touchdowns.size(), 2u);
    EXPECT_EQ(a.touchdowns[0].kias, 142.7f);  // with its fraction
    EXPECT_EQ(a.touchdown_combined.touchdown_count, 2);
    EXPECT_EQ(a.touchdown_combined.fpm_agl.max, -180.0f);
    ASSERT_TRUE(a.rollout.has_value());
    EXPECT_FALSE(a.rollout->go_around);
    EXPECT_EQ(a.rollout->centerline_dist.max, 4.25f);
    EXPECT_EQ(a.apt.name, "Flugplatz M\xC3\xBChlental");
    EXPECT_EQ(a.rwy.begin.name, "27R");
    EXPECT_EQ(a.aircraft.getICAO(), "A20N");
    EXPECT_EQ(a.aircraft.getAuthor(), "Kelvo Sim");
    EXPECT_EQ(a.aircraft.taxiSpeed, 25);
    EXPECT_FALSE(a.aircraft.autoUpdate);
    EXPECT_TRUE(a.va);
    EXPECT_FALSE(a.official);
    // Each message's primary is an optional<bool>: the first reads true, the second false, and the
    // third has no such key and stays empty while its error text is still read.
    ASSERT_EQ(report.messages.size(), 3u);
    EXPECT_EQ(report.messages[0].primary, std::optional<bool>(true));
    EXPECT_EQ(report.messages[1].primary, std::optional<bool>(false));
    EXPECT_EQ(report.messages[1].description, "Touch down within the first 900 m");
    EXPECT_FALSE(report.messages[2].primary.has_value());
    EXPECT_EQ(report.messages[2].error, "Dataref not found");

    // A go-around counts as complete too, and an empty navaid list and an empty message list do
    // not stop it from loading.
    const Report goAround = loaded(goldenText(kGoAround));
    EXPECT_TRUE(goAround.complete());
    EXPECT_TRUE(goAround.analysis.rollout->go_around);
    EXPECT_TRUE(goAround.analysis.app->nav.empty());
    EXPECT_TRUE(goAround.messages.empty());
    EXPECT_TRUE(goAround.analysis.official);

    // Without an approach record the report still hash-checks but is not complete.
    const Report noApproach = loaded(goldenText(kNoApproach));
    EXPECT_TRUE(noApproach.valid);
    EXPECT_FALSE(noApproach.complete());
    EXPECT_FALSE(noApproach.analysis.app.has_value());
}

TEST_F(ReportFileTest, EditsBreakTheHashButLayoutAndNumberFormsDoNot) {
    const std::string golden = goldenText(kLanding);
    struct Case {
        const char* edit;
        std::function<std::string(const std::string&)> apply;
        bool valid;
    };
    const Case cases[] = {
        {"value changed", [](const std::string& t) { return replaced(t, "\"fpm_agl\": -180.0", "\"fpm_agl\": -181.0"); }, false},
        {"text changed", [](const std::string& t) { return replaced(t, "\"icao\": \"XGAA\"", "\"icao\": \"XGAB\""); }, false},
        {"key added", [](const std::string& t) { return replaced(t, "\"virtual_airline\"", "\"remark\": \"smooth\",\n    \"virtual_airline\""); }, false},
        {"key removed", [](const std::string& t) { return replaced(t, "    \"virtual_airline\": \"skyline-va/profiles\",\n", ""); }, false},
        {"keys swapped", [](const std::string& t) { return replaced(t, "\"wind_dir\": 270.0,\n                \"wind_kn\": 12.0,", "\"wind_kn\": 12.0,\n                \"wind_dir\": 270.0,"); }, false},
        {"result flipped", [](const std::string& t) { return replaced(t, "\"primary\": true", "\"primary\": false"); }, false},
        {"hash in upper case", [](const std::string& t) { return replaced(t, "9d2da207955234cb5adc5cc6a57c9c44", "9DA59E98FED3693BE74D64B0AF2F7846"); }, false},
        {"hash of another report", [](const std::string& t) { return replaced(t, "9d2da207955234cb5adc5cc6a57c9c44", "420fa16be15d1978f384c09c4929ab2d"); }, false},
        {"compact layout", [](const std::string& t) { return ordered_json::parse(t).dump(); }, true},
        {"other line ends", [](const std::string& t) { std::string out; for (char c : t) { if (c == '\n') out += '\r'; out += c; } return out; }, true},
        {"1.50 for 1.5", [](const std::string& t) { return replaced(t, "\"crab\": 1.5,", "\"crab\": 1.50,"); }, true},
        {"exponent form", [](const std::string& t) { return replaced(t, "\"wind_dir\": 270.0,", "\"wind_dir\": 2.7E2,"); }, true},
        {"escaped letter", [](const std::string& t) { return replaced(t, "M\xC3\xBChlental", "M\\u00fchlental"); }, true},
        {"text after the document", [](const std::string& t) { return t + "\n\ntrailing notes"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        LogWatch log;
        bool read = false;
        Report report = loaded(c.apply(golden), &read);
        // Every edited file must still be readable; a hash mismatch only clears valid.
        ASSERT_TRUE(read) << log.dump();
        EXPECT_EQ(report.valid, c.valid);
        // The hash error, naming the report's analysis id, must be logged exactly when the case is
        // expected to be invalid.
        EXPECT_EQ(log.contains("[ERROR] Report 6f9619ff-8b86-4011-b42d-00cf4fc964ff hash not valid. Did you "
                               "try to modify the file?"),
                  !c.valid)
            << log.dump();
        // What the file holds is read all the same.
        EXPECT_EQ(report.analysis.touchdowns.size(), 2u);
    }
}

// A report whose hash failed on load is refused by save(): it returns false and logs the reason.
TEST_F(ReportFileTest, ReportWithoutAValidHashIsNeverSaved) {
    Report report = loaded(replaced(goldenText(kLanding), "\"fpm_agl\": -180.0", "\"fpm_agl\": -1.0"));
    ASSERT_FALSE(report.valid);
    LogWatch log;
    EXPECT_FALSE(report.save());
    EXPECT_TRUE(log.contains("[ERROR] Could not save file. Invalid hash!")) << log.dump();
    // The reports folder does not even get created, so the refusal comes before any work on disk.
    EXPECT_FALSE(fs::exists(kReportsFolder));
}

TEST_F(ReportFileTest, DocumentsThatAreNoReportLoadAsInvalid) {
    const ordered_json golden = ordered_json::parse(goldenText(kLanding));
    // without() and with() re-sign the edited document through signedDocument, so only the missing
    // key or wrong value is under test and not the hash.
    const auto without = [&](const char* key) {
        ordered_json d = golden;
        d.erase(key);
        return signedDocument(d).dump(4);
    };
    const auto with = [&](const char* key, const ordered_json& value) {
        ordered_json d = golden;
        d[key] = value;
        return signedDocument(d).dump(4);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    // The first two cases are not re-signed: a missing hash or a numeric hash makes from_json
    // throw a JSON exception. "1.3" has too few parts for a semver version and fails in semver's
    // parser rather than as a JSON type error.
    const Case cases[] = {
        {"no hash", [&] { ordered_json d = golden; d.erase("hash"); return d.dump(4); }(),
         "[ERROR] JSON exception in (bool Report::from_json(const ordered_json&, bool)) = "},
        {"hash no text", [&] { ordered_json d = golden; d["hash"] = 42; return d.dump(4); }(),
         "[ERROR] JSON exception in (bool Report::from_json(const ordered_json&, bool)) = "},
        {"no analysis", without("analysis"), "JSON exception in (bool Report::from_json"},
        {"no messages", without("messages"), "JSON exception in (bool Report::from_json"},
        {"invalid version", with("plugin_version", "1.3"),
         "[ERROR] Exception in (bool Report::from_json(const ordered_json&, bool)) = semver::version::from_string "
         "invalid version."},
        {"version no text", with("plugin_version", 133), "JSON exception in (bool Report::from_json"},
        {"airline no text", with("virtual_airline", nullptr), "JSON exception in (bool Report::from_json"},
        {"empty object", "{}", "JSON exception in (bool Report::from_json"},
        {"an array", "[1, 2]", "JSON exception in (bool Report::from_json"},
        {"a number", "42", "JSON exception in (bool Report::from_json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        bool read = false;
        const Report report = loaded(c.text, &read);
        // load() still returns true for all of these: the file was read and parsed, and only
        // from_json found no report in it.
        EXPECT_TRUE(read);
        EXPECT_FALSE(report.valid);
        EXPECT_TRUE(log.contains(c.line)) << log.dump();
    }
}

TEST_F(ReportFileTest, FilesThatCannotBeReadAreRefused) {
    const std::string golden = goldenText(kLanding);
    struct Case {
        const char* what;
        std::function<void()> make;  // creates in.report
        const char* reason;
    };
    // The reasons show the limits a file must pass: it must parse as JSON, nest no deeper than 64
    // levels (65 brackets is one too many), be a regular file, and be at most 16777216 bytes (16 *
    // 1024 * 1024). The size limit applies even though golden text plus spaces would parse.
    const Case cases[] = {
        {"empty", [] { writeFile("in.report", ""); }, "syntax error"},
        {"not JSON", [] { writeFile("in.report", "landing at XGAA, smooth"); }, "syntax error"},
        {"cut short", [&] { writeFile("in.report", golden.substr(0, golden.size() / 2)); }, "syntax error"},
        {"nested too deep", [] { writeFile("in.report", std::string(65, '[') + std::string(65, ']')); },
         "nested deeper than 64 levels"},
        {"a folder", [] { fs::create_directory("in.report"); }, "Not a regular file"},
        {"a FIFO", [] { ::mkfifo("in.report", 0644); }, "Not a regular file"},
        {"over 16 MiB", [&] { writeFile("in.report", golden + std::string(16 * 1024 * 1024, ' ')); },
         "File larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a folder or a FIFO at in.report, which writeFile could
        // not overwrite, so the path is cleared first.
        fs::remove_all("in.report");
        c.make();
        LogWatch log;
        Report report;
        EXPECT_FALSE(report.load("in.report"));
        EXPECT_TRUE(log.contains("[ERROR] Could not load report file (in.report) : ")) << log.dump();
        EXPECT_TRUE(log.contains(c.reason)) << log.dump();
        // A refused file leaves the Report exactly as constructed: valid stays true and no
        // touchdowns are added.
        EXPECT_TRUE(report.valid);  // untouched
        EXPECT_TRUE(report.analysis.touchdowns.empty());
    }
}

// A missing file is not a read failure: load() returns true, logs that the report does not exist
// yet, and from_json then fails on the empty document. The result is an invalid report with a nil
// id.
TEST_F(ReportFileTest, MissingFileGivesAnInvalidEmptyReport) {
    LogWatch log;
    Report report;
    EXPECT_TRUE(report.load("missing.report"));
    EXPECT_FALSE(report.valid);
    EXPECT_TRUE(log.inOrder({"[INFO] Report does not exist yet",
                             "[ERROR] JSON exception in (bool Report::from_json(const ordered_json&, bool)) = "}))
        << log.dump();
    EXPECT_TRUE(report.analysis.id.is_nil());
    EXPECT_TRUE(report.analysis.touchdowns.empty());
}

// The first save creates the reports folder and logs that before saving; the second finds the
// folder and creates nothing.
TEST_F(ReportFileTest, SavingMakesTheReportsFolderOnceAndReplacesTheFile) {
    Report report = loaded(goldenText(kNoApproach));
    const std::string file = kReportsFolder + std::string(kNoApproach.id) + ".report";
    {
        LogWatch log;
        ASSERT_TRUE(report.save());
        EXPECT_TRUE(log.inOrder({"[DEBUG] Directory Created: ./Output/preferences/Glideward/reports/",
                                 std::string("[DEBUG] Saving report: ") + kNoApproach.id}))
            << log.dump();
    }
    // roll_dist is changed after load, yet the reload below is valid, so save() signs the content
    // as it is now rather than keeping the hash the file was read with.
    report.analysis.rollout->roll_dist = 1700;
    {
        LogWatch log;
        ASSERT_TRUE(report.save());
        EXPECT_FALSE(log.contains("Directory Created")) << log.dump();
    }
    const std::string saved = readFile(file);
    // The saved text ends right after the closing brace, with no newline.
    EXPECT_EQ(saved.back(), '}');
    // The float is written with its fraction, 1700 as 1700.0.
    EXPECT_NE(saved.find("\"roll_dist\": 1700.0"), std::string::npos);
    EXPECT_EQ(fs::directory_entry(kReportsFolder).exists(), true);
    // Exactly one entry in the folder: replacing the file leaves no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(kReportsFolder), fs::directory_iterator()), 1);
    Report again;
    ASSERT_TRUE(again.load(file));
    EXPECT_TRUE(again.valid);
    EXPECT_EQ(again.analysis.rollout->roll_dist, 1700.0f);
}

TEST_F(ReportFileTest, SaveFailuresAreReported) {
    Report report = loaded(goldenText(kGoAround));
    const std::string file = kReportsFolder + std::string(kGoAround.id) + ".report";
    {
        // A file locked against changes stays as it is.
        writeReport(std::string(kGoAround.id) + ".report", "kept");
        // The pre-placed file is made read-only for everyone, so save() must fail and keep "kept"
        // as it was.
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        LogWatch log;
        EXPECT_FALSE(report.save());
        EXPECT_TRUE(log.contains("[ERROR] Exception in (bool Report::save()) = File is write-protected")) << log.dump();
        EXPECT_EQ(readFile(file), "kept");
        // Write permission is restored so the next block and the fixture's clean-up can remove the
        // file.
        fs::permissions(file, fs::perms::owner_all);
    }
    {
        // The reports folder is made, never the folders above it.
        fs::remove_all("Output/preferences/Glideward");
        LogWatch log;
        EXPECT_FALSE(report.save());
        EXPECT_TRUE(log.contains("[ERROR] Exception in (bool Report::save()) = ")) << log.dump();
        EXPECT_FALSE(fs::exists("Output/preferences/Glideward"));
    }
}

// Texts that are not valid UTF-8, a lone 0xFF byte and a cut-off two-byte sequence 0xC3, are
// written with each bad sequence replaced by U+FFFD (bytes EF BF BD).
TEST_F(ReportFileTest, TextsThatAreNotUtf8AreSavedReplaced) {
    Report report = loaded(goldenText(kGoAround));
    report.analysis.aircraft.setAuthor("Laminar \xFF Research");
    report.analysis.storedAircraft.reset();  // written from the profile itself
    report.analysis.apt.name = "Bravo \xC3";
    LogWatch log;
    ASSERT_TRUE(report.save()) << log.dump();
    const std::string saved = readFile(kReportsFolder + std::string(kGoAround.id) + ".report");
    EXPECT_NE(saved.find("\"author\": \"Laminar \xEF\xBF\xBD Research\""), std::string::npos);
    EXPECT_NE(saved.find("\"name\": \"Bravo \xEF\xBF\xBD\""), std::string::npos);
    // The hash is computed over the replaced text, so the saved file reloads valid and the author
    // reads back with the replacement character.
    Report again;
    ASSERT_TRUE(again.load(kReportsFolder + std::string(kGoAround.id) + ".report"));
    EXPECT_TRUE(again.valid);
    EXPECT_EQ(again.analysis.aircraft.getAuthor(), "Laminar \xEF\xBF\xBD Research");
}

}  // namespace
