// The store of finished reports: what a reports folder lists (duplicates,
// damaged files, other extensions, subfolders), the order by first touchdown,
// and loading again.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "ReportTestSupport.h"
#include "Unprivileged.h"

namespace fs = std::filesystem;
using namespace reporttest;

namespace {

class ReportStoreTest : public ReportFolderTest {
protected:
    void SetUp() override {
        ReportFolderTest::SetUp();
        // The golden files carry hashes made with the build's default salt. With another salt they
        // could not verify, so the store tests are skipped.
        if (!defaultSeed()) GTEST_SKIP() << "the report files are signed with the default salt";
    }

    // The identifiers of the listed reports, in list order.
    static std::vector<std::string> listed() {
        Recorder* recorder = Recorder::Instance();
        // finishedReports is read only under reportsLock, as every access in these tests does.
        std::lock_guard<std::mutex> lock(recorder->reportsLock);
        std::vector<std::string> ids;
        for (const Report& report : recorder->finishedReports)
            ids.push_back(boost::uuids::to_string(report.analysis.id));
        return ids;
    }
};

// A null time gives no touchdown at all. An empty time gives a touchdown whose timestamp stays
// unset. The ordering tests rank both of these as having no first touchdown time.
Report withFirstTouchdown(const char* id, const char* time) {
    Report report;
    report.analysis.id = boost::uuids::string_generator()(std::string(id));
    if (time) {
        Touchdown t;
        if (*time) t.timestamp.time = boost::posix_time::time_from_string(time);
        report.analysis.touchdowns.push_back(t);
    }
    return report;
}

TEST_F(ReportStoreTest, FolderIsListedOnceOldestLandingFirst) {
    // File names in the reverse order of the landings they hold.
    writeReport("1-newest.report", goldenText(kNoApproach));   // 2024-05-02
    writeReport("2-middle.report", goldenText(kLanding));      // 2024-05-01
    writeReport("3-oldest.report", goldenText(kGoAround));     // 2024-04-30
    writeReport("4-copy.report", goldenText(kLanding));        // the same report again
    writeReport("5-damaged.report", "{\"plugin_version\": ");  // not JSON
    // The extension match is case-sensitive, so .REPORT is not loaded.
    writeReport("6-upper.REPORT", goldenText(kLanding));
    writeReport("7-backup.report.bak", goldenText(kLanding));
    // The store does not descend into subfolders, so a report inside archive is never seen.
    fs::create_directories(kReportsFolder + "archive");
    writeFile(kReportsFolder + "archive/8-archived.report", goldenText(kLanding));

    LogWatch log;
    Recorder::Instance()->loadOldReports();
    // Three distinct reports are listed, ordered by first touchdown time rather than by the
    // reverse-ordered file names.
    EXPECT_EQ(listed(), (std::vector<std::string>{kGoAround.id, kLanding.id, kNoApproach.id}));
    // Five top-level .report files are each logged as loading. The copy is then refused by
    // identifier and the damaged one is logged as an error.
    EXPECT_EQ(log.count("[DEBUG] Loading report:"), 5) << log.dump();
    EXPECT_TRUE(log.contains(std::string("[DEBUG] Report already loaded: ") + kLanding.id)) << log.dump();
    EXPECT_TRUE(log.contains("[ERROR] Could not load report file (./Output/preferences/Glideward/reports/"
                             "5-damaged.report) : "))
        << log.dump();
    EXPECT_FALSE(log.contains("upper")) << log.dump();
    EXPECT_FALSE(log.contains("backup")) << log.dump();
    EXPECT_FALSE(log.contains("archived")) << log.dump();
}

TEST_F(ReportStoreTest, LoadingAgainListsNothingTwice) {
    writeReport("a.report", goldenText(kLanding));
    writeReport("b.report", goldenText(kGoAround));
    Recorder::Instance()->loadOldReports();
    LogWatch log;
    // Both files are found again but are refused by identifier, so repeated loads never duplicate
    // an entry.
    Recorder::Instance()->loadOldReports();
    EXPECT_EQ(listed(), (std::vector<std::string>{kGoAround.id, kLanding.id}));
    EXPECT_EQ(log.count("[DEBUG] Report already loaded: "), 2) << log.dump();
}

TEST_F(ReportStoreTest, ReportOfThisSessionIsNotListedAgainAfterItsSave) {
    Report report;
    ASSERT_TRUE(report.load(writeReport("in.report", goldenText(kNoApproach))));
    fs::remove(kReportsFolder + "in.report");
    // The report now exists only as its saved file and as an entry already in finishedReports.
    ASSERT_TRUE(report.save());
    {
        std::lock_guard<std::mutex> lock(Recorder::Instance()->reportsLock);
        Recorder::Instance()->finishedReports.push_back(report);
    }
    Recorder::Instance()->loadOldReports();
    // The loaded file's identifier matches the listed report, so it is skipped rather than listed
    // twice.
    EXPECT_EQ(listed(), (std::vector<std::string>{kNoApproach.id}));
}

TEST_F(ReportStoreTest, ReportWithAnEditedFileIsListedAsInvalid) {
    std::string text = goldenText(kLanding);
    // The replaced text has the same length (12 characters), so only the figure changes and the
    // stored hash no longer matches.
    text.replace(text.find("\"bank\": -2.5"), 12, "\"bank\": -0.5");
    writeReport("edited.report", text);
    Recorder::Instance()->loadOldReports();
    ASSERT_EQ(Recorder::Instance()->reportCount(), 1u);
    // A report with a failed hash is still listed, marked invalid, rather than dropped.
    EXPECT_FALSE(Recorder::Instance()->reportCopy(0)->valid);
}

TEST_F(ReportStoreTest, FolderThatIsMissingOrUnreadableLeavesTheListAsItWas) {
    {
        std::lock_guard<std::mutex> lock(Recorder::Instance()->reportsLock);
        Recorder::Instance()->finishedReports.push_back(withFirstTouchdown(kLanding.id, "2024-05-01 10:00:00"));
    }
    LogWatch log;
    Recorder::Instance()->loadOldReports();
    EXPECT_EQ(listed(), (std::vector<std::string>{kLanding.id}));
    // With no reports folder at all, the list is untouched and nothing is logged, not even an
    // error.
    EXPECT_TRUE(log.lines().empty()) << log.dump();

    writeReport("a.report", goldenText(kGoAround));
    // Write and execute permission without read stops the folder from being listed.
    fs::permissions(kReportsFolder, fs::perms::owner_write | fs::perms::owner_exec);
    {
        Unprivileged user;
        Recorder::Instance()->loadOldReports();
    }
    // Full owner permission is restored before the expectations, so a failing check does not leave
    // an unreadable folder behind.
    fs::permissions(kReportsFolder, fs::perms::owner_all);
    EXPECT_EQ(listed(), (std::vector<std::string>{kLanding.id}));
    EXPECT_TRUE(log.contains("[ERROR] Could not read the folder ./Output/preferences/Glideward/reports/"))
        << log.dump();
}

TEST_F(ReportStoreTest, ReportsWithoutAFirstTouchdownTimeComeFirstInListOrder) {
    const char* const ids[] = {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
                               "00000000-0000-4000-8000-000000000003", "00000000-0000-4000-8000-000000000004",
                               "00000000-0000-4000-8000-000000000005", "00000000-0000-4000-8000-000000000006"};
    {
        std::lock_guard<std::mutex> lock(Recorder::Instance()->reportsLock);
        auto& list = Recorder::Instance()->finishedReports;
        list = {withFirstTouchdown(ids[0], "2024-05-02 10:00:00"), withFirstTouchdown(ids[1], nullptr),
                withFirstTouchdown(ids[2], "2024-05-01 10:00:00"), withFirstTouchdown(ids[3], ""),
                withFirstTouchdown(ids[4], "2024-05-01 10:00:00"), withFirstTouchdown(ids[5], nullptr)};
        // It is called with reportsLock held; std::mutex is not recursive, so sortFinishedReports
        // must not lock it itself.
        Recorder::Instance()->sortFinishedReports();
    }
    // Reports without a time come first, and equal keys keep their list order (1, 3, 5 and then 2
    // before 4), as a stable sort does.
    EXPECT_EQ(listed(), (std::vector<std::string>{ids[1], ids[3], ids[5], ids[2], ids[4], ids[0]}));
}

// The operations on one listed report: found by its identifier among others
// and changed in place, or copied (the newest, or one place of the list);
// empty or refused where nothing is listed, and a copy changes nothing listed.
TEST_F(ReportStoreTest, OneReportIsReachedByItsIdentifierOrItsPlace) {
    Recorder* recorder = Recorder::Instance();
    const char* const older = "00000000-0000-4000-8000-000000000001";
    const char* const newer = "00000000-0000-4000-8000-000000000002";
    const auto idOf = [](const char* text) { return boost::uuids::string_generator()(text); };
    const nlohmann::ordered_json received = {{"received", "OK"}};

    bool edited = false;
    // An unknown identifier returns false and the callback never runs.
    EXPECT_FALSE(recorder->withReport(idOf(older), [&](Report&) { edited = true; }));
    EXPECT_FALSE(edited);
    EXPECT_FALSE(recorder->newestReportCopy().has_value());
    EXPECT_FALSE(recorder->reportCopy(0).has_value());

    {
        std::lock_guard<std::mutex> lock(recorder->reportsLock);
        recorder->finishedReports = {withFirstTouchdown(older, "2024-05-01 10:00:00"),
                                     withFirstTouchdown(newer, "2024-05-02 10:00:00")};
    }
    // withReport changes the listed report in place, seen through the next copy.
    EXPECT_TRUE(recorder->withReport(idOf(older), [&](Report& r) { r.serverStatus = received; }));
    EXPECT_EQ(recorder->reportCopy(0)->serverStatus, received);
    // The newer report is last in the list and also later in time.
    std::optional<Report> newest = recorder->newestReportCopy();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->analysis.id, idOf(newer));
    EXPECT_FALSE(newest->serverStatus.has_value()) << "only the report with that identifier was changed";
    newest->serverStatus = received;
    EXPECT_FALSE(recorder->reportCopy(1)->serverStatus.has_value()) << "a copy changes nothing listed";
    // A place past the end gives an empty optional rather than failing.
    EXPECT_FALSE(recorder->reportCopy(2).has_value());

    EXPECT_EQ(recorder->reportCount(), 2u);
    recorder->clearReports();
    EXPECT_EQ(recorder->reportCount(), 0u);
}

TEST_F(ReportStoreTest, ComparisonIsAStrictWeakOrdering) {
    const Report reports[] = {withFirstTouchdown("00000000-0000-4000-8000-000000000001", nullptr),
                              withFirstTouchdown("00000000-0000-4000-8000-000000000002", ""),
                              withFirstTouchdown("00000000-0000-4000-8000-000000000003", "2024-05-01 10:00:00"),
                              withFirstTouchdown("00000000-0000-4000-8000-000000000004", "2024-05-01 10:00:00"),
                              withFirstTouchdown("00000000-0000-4000-8000-000000000005", "2024-05-01 10:00:00.000001")};
    // Ranks: no time 0, then by time.
    const int rank[] = {0, 0, 1, 1, 2};
    // Every ordered pair is checked. A report compares less exactly when its rank is lower, so
    // equal ranks are false both ways, as std::sort requires. One microsecond is enough to
    // separate ranks 1 and 2.
    for (std::size_t a = 0; a < std::size(reports); ++a)
        for (std::size_t b = 0; b < std::size(reports); ++b)
            EXPECT_EQ(Recorder::compareReportTime(reports[a], reports[b]), rank[a] < rank[b]) << a << " " << b;
}

}  // namespace
