// The version information of the product's and the virtual airline's
// repository: what each answer makes of a source, documents checked whole,
// and answers for a repository no longer in use.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/HostileAnswers.h"
#include "LogWatch.h"
#include "OnlineTestSupport.h"
#include "TlsTestServer.h"
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"

using gwtest::TlsTestServer;
using semver::version;

namespace {

// The two helpers give the instances that Instance() returns for the product's and the airline's
// version information, so each test works on the same objects the program uses.
class VersionInfo : public RepositoryTest {
protected:
    static OnlineInfo& official() { return *OnlineInfo::Instance(); }
    static VAInfo& airline() { return *VAInfo::Instance(); }
};

// The function that failed reads are reported under; log lines for exceptions raised while a
// document is read name it in parentheses.
constexpr const char* kSignature = "virtual bool OnlineInfoBase::from_json(const ordered_json&)";

// Builds `levels` opening brackets followed by as many closing ones, an array nested that deep;
// nested(65) is 130 characters, one level past the 64 the reader allows.
std::string nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

}  // namespace

// Before any answer updateAvailable holds no value. Once the empty object is accepted the source
// is online and the version is 0.0.0, which is not newer than the running one, so the answer
// becomes false rather than empty.
TEST_F(VersionInfo, AnEmptyDocumentIsAcceptedWithItsDefaults) {
    EXPECT_FALSE(official().updateAvailable().has_value());
    EXPECT_TRUE(official().processDownloadedVersionInfo(std::string("{}")));
    EXPECT_TRUE(official().isOnline());
    EXPECT_EQ(official().version, version(0, 0, 0));
    EXPECT_EQ(official().updateAvailable(), false);
    EXPECT_EQ(official().update_link, "");
    // The report-server settings are taken by value here, tagged with the source they came from.
    const Report_server server = official().getReportServer();
    EXPECT_TRUE(server.enabled);  // follows the state, which changed to online
    EXPECT_EQ(server.host, "");
    EXPECT_EQ(server.target, "");
    EXPECT_EQ(server.source, OFFICIAL);
    EXPECT_EQ(server.min, version(1, 2, 0));
    EXPECT_EQ(server.max, version(1, 99, 0));
}

// The running version is 1.3.3, as the log lines show. An update is offered only for a strictly
// newer document version, and the source goes offline when 1.3.3 lies outside the document's
// min..max range.
TEST_F(VersionInfo, TheSupportedRangeAndTheNewestVersionDecide) {
    struct Case {
        const char* document;
        bool online;
        std::optional<bool> update;
        const char* logLine;
    };
    // 1.3.4 and 2.0.0 are newer, so an update is offered. 1.3.3 is equal and 1.3.3-rc.1 ranks
    // below its release, so none is offered. A min of 1.3.4 puts 1.3.3 below the range and a max
    // of 1.3.3-rc.2 puts it above; each is logged with the default bound shown for the other end.
    const Case cases[] = {
        {R"({"plugin_version": {"semver": "1.3.4"}})", true, true, nullptr},
        {R"({"plugin_version": {"semver": "2.0.0"}})", true, true, nullptr},
        {R"({"plugin_version": {"semver": "1.3.3"}})", true, false, nullptr},
        {R"({"plugin_version": {"semver": "1.3.3-rc.1"}})", true, false, nullptr},
        {R"({"plugin_version": {"semver": "1.2.9"}})", true, false, nullptr},
        {R"({"va": {"report_server": {"semver": {"min": "1.3.3", "max": "1.3.3"}}}})", true, false,
         nullptr},
        {R"({"va": {"report_server": {"semver": {"min": "1.3.4"}}}})", false, false,
         "[ERROR] This Glideward version is not supported.\nCurrent version: 1.3.3\nMinimum: "
         "1.3.4\nMaximum:1.99.0"},
        {R"({"va": {"report_server": {"semver": {"max": "1.3.3-rc.2"}}}})", false, false,
         "[ERROR] This Glideward version is not supported.\nCurrent version: 1.3.3\nMinimum: "
         "1.2.0\nMaximum:1.3.3-rc.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // Assigning a fresh object resets the state and the stored version before each case, so
        // one case's answer cannot decide the next.
        official() = OnlineInfo();
        // Built inside the loop, each watch sees only the log lines of its own case.
        LogWatch log;
        EXPECT_EQ(official().processDownloadedVersionInfo(std::string(c.document)), c.online);
        EXPECT_EQ(official().isOnline(), c.online);
        EXPECT_EQ(official().updateAvailable(), c.update);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        } else {
            // An accepted document must log no error at all.
            EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        }
    }
}

// Each case starts from an accepted document with every field set, then sends a bad answer. The
// checks after it show that only the online flag changed and that nothing partly read was kept.
TEST_F(VersionInfo, ARejectedAnswerTakesTheSourceOfflineAndChangesNothingElse) {
    const std::string accepted = R"({"plugin_version": {"semver": "1.4.0", "update_link": "https://dl"},
        "va": {"report_server": {"enabled": true, "host": "reports.example", "target": "/api",
                                 "semver": {"min": "1.3.0", "max": "1.3.9"}}}})";
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::string logLine;
    };
    // The byte count of the whole answer, at most 65536, is checked before parsing: 40000 keys
    // make 428891 bytes and stop there, while 5000 keys stay under it and meet the limit of 64
    // members instead. Likewise the five-megabyte text exceeds the answer limit, while the
    // 5000-byte one passes it and meets the 4096-byte limit on a single text. In the
    // invalid-version case the keys before the bad text (9.9.9, host evil) are not kept either.
    const Case cases[] = {
        {"no answer", std::nullopt, "[ERROR] HTTP: No return content"},
        {"not JSON", std::string("OK"), "[ERROR] Could not parse received string: "},
        {"nested too deep", nested(65), "[ERROR] Could not parse received string: JSON document "
                                        "nested deeper than 64 levels"},
        {"invalid version text, after valid keys",
         std::string(R"({"plugin_version": {"semver": "9.9.9", "update_link": "x"},
                        "va": {"report_server": {"host": "evil", "semver": {"min": "1.2"}}}})"),
         std::string("[ERROR] Exception in (") + kSignature +
             ") = semver::version::from_string invalid version."},
        {"an array where an object belongs", std::string(R"({"va": []})"),
         std::string("[ERROR] JSON exception in (") + kSignature + ") = "},
        {"a key of the wrong type", std::string(R"({"va": {"report_server": {"enabled": "yes"}}})"),
         std::string("[ERROR] JSON exception in (") + kSignature + ") = "},
        {"a document that is not an object", std::string("[1, 2]"),
         std::string("[ERROR] JSON exception in (") + kSignature + ") = "},
        // A version document is a handful of keys: anything far larger is
        // refused before it is read.
        {"an object of many keys", gwtest::manyKeys(5000),
         "[ERROR] Could not parse received string: JSON object with more than 64 members"},
        {"an object of more keys than a version document has bytes", gwtest::manyKeys(40000),
         "[ERROR] Could not parse received string: an answer of 428891 bytes, more than the 65536 bytes it may "
         "have"},
        {"many values", gwtest::manyValues(1024),
         "[ERROR] Could not parse received string: JSON document with more than 1024 values"},
        {"a long text", gwtest::withLongText(R"({"plugin_version": {"update_link": )", 5 * 1024 * 1024, "}}"),
         "[ERROR] Could not parse received string: an answer of 5242919 bytes, more than the 65536 bytes it may have"},
        {"a text longer than any link", gwtest::withLongText(R"({"plugin_version": {"update_link": )", 5000, "}}"),
         "[ERROR] Could not parse received string: JSON text longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        official() = OnlineInfo();
        // ASSERT rather than EXPECT: without an accepted document, the fields checked below would
        // have nothing to compare against.
        ASSERT_TRUE(official().processDownloadedVersionInfo(accepted));
        LogWatch log;
        // The optional overload: nullopt is the answer of a request that returned no content, as
        // its log line shows.
        EXPECT_FALSE(official().processDownloadedVersionInfo(c.answer));
        EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        EXPECT_FALSE(official().isOnline());
        // These values come from the accepted document; a rejected answer leaves them as they
        // were.
        EXPECT_EQ(official().version, version(1, 4, 0));
        EXPECT_EQ(official().update_link, "https://dl");
        const Report_server server = official().getReportServer();
        EXPECT_FALSE(server.enabled);  // follows the state, which changed to offline
        EXPECT_EQ(server.host, "reports.example");
        EXPECT_EQ(server.target, "/api");
        EXPECT_EQ(server.min, version(1, 3, 0));
        EXPECT_EQ(server.max, version(1, 3, 9));
    }
}

// The first answer turns the state from offline to online, and enabled follows that change,
// reading true despite the document. The second finds the state already online, so enabled takes
// the document's false.
TEST_F(VersionInfo, TheProductsReportServerFollowsTheDocumentWhileTheStateStays) {
    const std::string disabled = R"({"va": {"report_server": {"enabled": false}}})";
    EXPECT_TRUE(official().processDownloadedVersionInfo(disabled));
    EXPECT_TRUE(official().getReportServer().enabled);
    EXPECT_TRUE(official().processDownloadedVersionInfo(disabled));
    EXPECT_FALSE(official().getReportServer().enabled);
}

// set_va_github names the airline's repository; with it set, the airline's reader takes the
// profile settings along with the common part.
TEST_F(VersionInfo, TheAirlinesDocumentSaysWhereProfilesComeFrom) {
    GeneralConfig::Instance()->set_va_github("air/line");
    EXPECT_TRUE(airline().processDownloadedVersionInfo(std::string(R"({
        "va": {"report_server": {"enabled": true, "host": "127.0.0.1", "target": "/reports"},
               "aircraft_profiles": {"use_custom": true, "revert_to_default": false}}})")));
    EXPECT_TRUE(airline().isOnline());
    EXPECT_TRUE(airline().use_custom);
    EXPECT_FALSE(airline().revert_to_default);
    const Report_server server = airline().getReportServer();
    EXPECT_TRUE(server.enabled);
    EXPECT_EQ(server.host, "127.0.0.1");
    EXPECT_EQ(server.source, VIRTUALAIRLINE);

    struct Case {
        const char* document;
        std::string logLine;
    };
    // Wrong profile settings fail with the airline's own log line. A bad version in the common
    // part fails first, with the shared reader's line. In every case neither the report host "x"
    // nor the profile settings of the rejected document are stored.
    const Case rejected[] = {
        {R"({"va": {"aircraft_profiles": {"use_custom": "no"}, "report_server": {"host": "x"}}})",
         "[ERROR] Could not parse VAInfo: "},
        {R"({"va": {"aircraft_profiles": [], "report_server": {"host": "x"}}})",
         "[ERROR] Could not parse VAInfo: "},
        // The common part is checked first: the profile settings after it are not taken either.
        {R"({"va": {"report_server": {"semver": {"min": "1.2"}},
                    "aircraft_profiles": {"use_custom": false}}})",
         std::string("[ERROR] Exception in (") + kSignature + ") = "},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.document);
        LogWatch log;
        EXPECT_FALSE(airline().processDownloadedVersionInfo(std::string(c.document)));
        EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        EXPECT_FALSE(airline().isOnline());
        EXPECT_TRUE(airline().use_custom);
        EXPECT_FALSE(airline().revert_to_default);
    }
    // After all three rejections the host is still the one from the accepted document.
    EXPECT_EQ(airline().getReportServer().host, "127.0.0.1");

    // A valid document that does not support this version is taken, and the source is offline.
    LogWatch log;
    // Unlike a rejected document, this one is stored even though the call returns false:
    // use_custom falls back to its default false, and the source is offline because 1.4.0 is above
    // the running 1.3.3.
    EXPECT_FALSE(airline().processDownloadedVersionInfo(
        std::string(R"({"va": {"report_server": {"semver": {"min": "1.4.0"}}}})")));
    EXPECT_TRUE(log.contains("[ERROR] [VA] This Glideward version is not supported by your VA.\n"
                             "Current version: 1.3.3\nMinimum: 1.4.0\nMaximum:1.99.0"))
        << log.dump();
    EXPECT_FALSE(airline().isOnline());
    EXPECT_FALSE(airline().use_custom);
}

// Profiles are matched by content: a copy of the downloaded one matches, and one differing only in
// taxiSpeed does not.
TEST_F(VersionInfo, WhichDownloadedProfileIsThisOne) {
    AircraftConfig downloaded("B738", "Zibo", false);
    downloaded.taxiSpeed = 20;
    AircraftConfig same = downloaded;
    AircraftConfig other = downloaded;
    other.taxiSpeed = 25;
    AircraftConfig empty;

    // With nothing downloaded, getDownloadedAC throws NoAcException; the try block that follows
    // checks its message.
    EXPECT_THROW(official().getDownloadedAC(), NoAcException);
    try {
        official().getDownloadedAC();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No aircraft config available");
    }
    EXPECT_FALSE(official().isDownloadedProfile(same));
    official().setDownloadedAC(downloaded);
    EXPECT_TRUE(official().isDownloadedProfile(same));
    EXPECT_FALSE(official().isDownloadedProfile(other));
    EXPECT_FALSE(official().isDownloadedProfile(empty));

    // No airline repository: never the airline's profile.
    EXPECT_FALSE(airline().isDownloadedProfile(same));
    GeneralConfig::Instance()->set_va_github("air/line");
    // Not supplying profiles: the product's answer.
    EXPECT_TRUE(airline().isDownloadedProfile(same));
    // use_custom alone still leaves the fallback on, since revert_to_default keeps its earlier
    // value.
    airline().use_custom = true;
    // Nothing from the airline yet: the product's answer only when it falls back.
    EXPECT_TRUE(airline().isDownloadedProfile(same));
    airline().revert_to_default = false;
    EXPECT_FALSE(airline().isDownloadedProfile(same));
    // Once the airline has its own downloaded profile only that one matches: the product's profile
    // no longer does, and a copy of the airline's does.
    airline().setDownloadedAC(other);
    EXPECT_FALSE(airline().isDownloadedProfile(same));
    AircraftConfig otherCopy = other;
    EXPECT_TRUE(airline().isDownloadedProfile(otherCopy));
}

// The test server answers the two version documents; queue() runs the downloads, and runUntil
// reports whether its condition came true while they were served.
TEST_F(VersionInfo, TheVersionDocumentsAreFetchedFromTheRepositories) {
    server.serve("/kelvo/glideward/main/plugin_version.json", {200, "{}"});
    server.serve("/air/line/main/plugin_version.json",
                 {200, R"({"va": {"aircraft_profiles": {"use_custom": true}}})"});
    queue()->start();
    // Online mode off: only the airline's document is asked for.
    EXPECT_FALSE(official().downloadVersionInfo());
    // Naming the airline's repository starts the download of its document without any further
    // call.
    GeneralConfig::Instance()->set_va_github("air/line");
    ASSERT_TRUE(runUntil([] { return VAInfo::Instance()->isOnline(); }));
    EXPECT_TRUE(airline().use_custom);
    // The product's document was never requested while online mode was off.
    EXPECT_EQ(server.count("/kelvo/glideward/main/plugin_version.json"), 0);

    // Turning online mode on brings the product's download, which is requested exactly once.
    GeneralConfig::Instance()->set_onlineMode(true);
    ASSERT_TRUE(runUntil([] { return OnlineInfo::Instance()->isOnline(); }));
    EXPECT_EQ(server.count("/kelvo/glideward/main/plugin_version.json"), 1);

    // The templates are fetched, not read.
    LogWatch log;
    // The templates' path is not among those served; the log line and the request count show that
    // the download ran once.
    official().downloadTemplates();
    ASSERT_TRUE(runUntil([&] { return log.contains("Template return empty."); }));
    EXPECT_EQ(server.count("/kelvo/glideward/main/requirement_templates.json"), 1);
    GeneralConfig::Instance()->set_onlineMode(false);
    // With online mode off, downloadTemplates queues nothing.
    official().downloadTemplates();
    EXPECT_EQ(queued(), 0u);
}

// Naming a repository starts its download at once. The setting changes again before the queue
// runs, so when the answer arrives its repository is no longer the one in use, and it is dropped.
TEST_F(VersionInfo, AnAnswerForARepositoryNoLongerInUseIsDropped) {
    server.serve("/air/line/main/plugin_version.json", {200, "{}"});
    server.serve("/new/line/main/plugin_version.json",
                 {200, R"({"va": {"report_server": {"semver": {"min": "1.4.0"}}}})"});
    GeneralConfig::Instance()->set_va_github("air/line");
    GeneralConfig::Instance()->set_va_github("");  // cleared before the answer
    LogWatch log;
    queue()->start();
    // A count of zero means every queued request has been answered.
    ASSERT_TRUE(runUntil([] { return queued() == 0; }));
    EXPECT_TRUE(log.contains("[DEBUG] Version information of air/line dropped: the repository is "
                             "no longer in use"))
        << log.dump();
    EXPECT_FALSE(airline().isOnline());
    // The airline's version stays empty: nothing from the dropped answer was stored.
    EXPECT_FALSE(airline().version.has_value());

    GeneralConfig::Instance()->set_va_github("air/line");
    // air/line's answer is dropped again, bringing the count to 2, while new/line's is taken; its
    // min of 1.4.0 makes the source offline and logs the unsupported-version line.
    GeneralConfig::Instance()->set_va_github("new/line");  // changed before the answer
    ASSERT_TRUE(runUntil([] { return queued() == 0; }));
    EXPECT_EQ(log.count("Version information of air/line dropped"), 2);
    EXPECT_TRUE(log.contains("[VA] This Glideward version is not supported by your VA."));
    EXPECT_FALSE(airline().isOnline());
}

// One thread reads while the main thread replaces the report server 200 times and, every third
// time, takes the source offline with a missing answer. A host other than empty, a.example or
// b.example would mean a read saw a half-written value.
TEST_F(VersionInfo, TheAnalysisThreadReadsTheOnlineFlagAndACopyOfTheReportServer) {
    std::atomic<bool> done{false};
    std::thread analysis([&] {
        while (!done) {
            const Report_server server = official().getReportServer();
            const bool online = official().isOnline();
            EXPECT_TRUE(server.host.empty() || server.host == "a.example" || server.host == "b.example");
            (void)online;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Odd i gives a.example and even i gives b.example, so consecutive answers always change
        // the host.
        const std::string host = i % 2 ? "a.example" : "b.example";
        official().processDownloadedVersionInfo(
            R"({"va": {"report_server": {"enabled": true, "host": ")" + host + R"("}}})");
        if (i % 3 == 0) official().processDownloadedVersionInfo(std::nullopt);
    }
    done = true;
    analysis.join();
}
