// Downloading an aircraft profile: which source is asked, what an answer does
// to the profile that asked (and only to it), the airline's fallback to the
// official repository, and answers that arrive too late.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/HostileAnswers.h"
#include "support/ThreadCounts.h"
#include "support/WriteGate.h"
#include "LogWatch.h"
#include "ProfileOfNewShapes.h"
#include "PublishedProfile.h"
#include "OnlineTestSupport.h"
#include "TakeOverSupport.h"
#include "TestFiles.h"
#include "TlsTestServer.h"
#include "analysis/Recorder.h"
#include "core/BackgroundSave.h"
#include "core/GeneralConfig.h"
#include "core/JsonText.h"
#include "online/OnlineInfo.h"
#include "online/VAInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"

namespace fs = std::filesystem;
using gwtest::TlsTestServer;

namespace {

// The path a save writes for this profile, relative to the temporary simulator folder that
// OnlineTest makes the working folder.
const std::string kFile = "./Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg";
const std::string kOfficialTarget = gwtest::kOfficialProfileTarget;
// The airline target puts the "air/line" repository that airlineOnline sets in front of the
// profile's path.
const std::string kAirlineTarget = "/air/line/main/aircraftConfigs/B738_by_Zibo.gwcfg";
const std::string kPublished = gwtest::kPublishedProfile;
// Logged when a parsed document has no "acf" object; several cases below expect this same line.
const char* const kNoProfile =
    "[ERROR] Could not process aircraft config download: the document is no aircraft profile: it has no \"acf\" object";

// Builds on RepositoryTest, so every download goes to the local TLS test server through the host
// override.
class ProfileDownload : public RepositoryTest {
protected:
    void SetUp() override {
        // Only the settings folder is made; the profile folder is left to the first save, so a
        // missing kFile shows that nothing was saved.
        RepositoryTest::SetUp();
        // As the general settings leave it; the profile folder is made by the first save.
        fs::create_directories("Output/preferences/Glideward");
    }

    // The product's source online in online mode; nothing left queued.
    static void officialOnline() {
        // Going online can queue a download of the current profile, which is why forgetRequests
        // runs last and each test's own count starts at zero.
        GeneralConfig::Instance()->set_onlineMode(true);
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
    }
    // The airline supplies profiles and is online.
    static void airlineOnline(bool revertToDefault = true) {
        // The repository is set before the airline is flagged online; the queue is then cleared,
        // as in officialOnline.
        GeneralConfig::Instance()->set_va_github("air/line");
        VAInfo::Instance()->use_custom = true;
        VAInfo::Instance()->revert_to_default = revertToDefault;
        VAInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
    }
    // Writes each queued request as host:port followed by the target, the same form that at()
    // builds from the test server's address.
    static std::vector<std::string> queuedTargets() {
        std::vector<std::string> targets;
        for (const auto& request : RequestQueueAccess::queued())
            targets.push_back(request.host + ":" + request.port + request.target);
        return targets;
    }
    std::string at(const std::string& target) const { return server.hostAndPort() + target; }
};

}  // namespace

// Eight cases cover the choice of source: an online airline that supplies profiles wins even with
// online mode off. Forcing the official source, or an offline airline, asks the official
// repository, which needs both that source online and online mode on. Otherwise nothing is queued.
TEST_F(ProfileDownload, TheSourceIsTheAirlineWhenItSuppliesProfilesElseTheOfficialWhileOnline) {
    // An empty target means download must return false, queue nothing and leave downloadPending
    // false.
    struct Case {
        const char* name;
        bool airlineSupplies, airlineOnline, officialOnline, onlineMode, forceOfficial;
        std::string target;  // empty: nothing queued
        const char* logLine;
    };
    const Case cases[] = {
        {"airline", true, true, true, true, false, kAirlineTarget,
         "Downloading aircraft profile using VA Setting"},
        {"airline even with online mode off", true, true, false, false, false, kAirlineTarget,
         "Downloading aircraft profile using VA Setting"},
        {"official forced", true, true, true, true, true, kOfficialTarget,
         "Downloading aircraft profile using Default Setting"},
        {"official forced but offline", true, true, false, true, true, "",
         "AircraftConfig::download: No download"},
        {"airline offline", true, false, true, true, false, kOfficialTarget,
         "Downloading aircraft profile using Default Setting"},
        {"airline supplies no profiles", false, true, true, true, false, kOfficialTarget,
         "Downloading aircraft profile using Default Setting"},
        {"nothing online", false, false, false, true, false, "",
         "AircraftConfig::download: No download"},
        {"online mode off: nothing to the product's repository", false, false, true, false, false,
         "", "AircraftConfig::download: No download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Components are reset for each case, so singleton state from the previous case does not
        // leak into this one.
        gwtest::resetComponents();
        GeneralConfig::Instance()->set_va_github("air/line");
        VAInfo::Instance()->use_custom = c.airlineSupplies;
        VAInfo::Instance()->isOnlineEvent(c.airlineOnline);
        GeneralConfig::Instance()->set_onlineMode(c.onlineMode);
        OnlineInfo::Instance()->isOnlineEvent(c.officialOnline);
        // The isOnlineEvent calls above may queue requests themselves; they are dropped so the
        // queue holds only what download adds.
        forgetRequests();

        AircraftConfig profile("B738", "Zibo", false);
        LogWatch log;
        // download's return value says whether it queued a request; the first argument turns on
        // autosave and the second forces the official source.
        EXPECT_EQ(profile.download(true, c.forceOfficial), !c.target.empty());
        EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        EXPECT_EQ(profile.downloadPending, !c.target.empty());
        // Neither unavailable flag changes when a download is asked for; they are set only when an
        // answer comes back.
        EXPECT_FALSE(profile.vaUnavailable);
        EXPECT_FALSE(profile.officialUnavailable);
        if (c.target.empty()) {
            EXPECT_TRUE(queuedTargets().empty());
        } else {
            // Exactly one request, to the expected target on the test server.
            EXPECT_EQ(queuedTargets(), std::vector<std::string>{at(c.target)});
        }
        forgetRequests();
    }
}

// Each refusal logs its own reason, in this order, and nothing is queued.
TEST_F(ProfileDownload, AProfileWithoutNamesIsNotDownloaded) {
    officialOnline();
    LogWatch log;
    AircraftConfig unnamed;
    EXPECT_FALSE(unnamed.download(true, false));
    // The names are cleared after construction, so the file-name check passes and the ICAO/author
    // check is the one that refuses.
    AircraftConfig nameless = AircraftConfig("B738", "Zibo", false);
    nameless.setICAO("");
    nameless.setAuthor("");
    EXPECT_FALSE(nameless.download(true, false));
    EXPECT_TRUE(log.inOrder({"Aircraft fileName empty. No download.",
                             "No ICAO/Author set. No download."}));
    EXPECT_EQ(queued(), 0u);
}

// An answer is applied only when it parses, stays within a profile's limits, has an "acf" object
// and passes every nested reader. A refused answer must leave the profile, its stored file and the
// downloaded-profile record as they were, and log exactly one error line.
TEST_F(ProfileDownload, AnAnswerIsTakenOnlyWhenTheWholeDocumentIsAProfile) {
    fs::create_directories(fs::path(kFile).parent_path());
    // The file's text before each case; every refused answer must leave it unchanged.
    const std::string stored = "{\"stored\": true}";
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        bool done;
        const char* logLine;
    };
    // Limits traced from the cases: 100 nested brackets exceed 64 levels, 40000 keys exceed 256
    // members, a 4096-byte text exceeds 4095 bytes, and 600 * 1024 = 614400 bytes exceed 524288.
    const Case cases[] = {
        {"a profile", kPublished, true, "[DEBUG] processDownload: autosave=1,done=1,source=OFFICIAL"},
        {"no answer", std::nullopt, false, nullptr},
        {"not JSON", std::string("404 page"), false,
         "[ERROR] Could not process aircraft config download: [json.exception.parse_error"},
        {"nested too deep", std::string(100, '[') + std::string(100, ']'), false,
         "[ERROR] Could not process aircraft config download: JSON document nested deeper than 64 "
         "levels"},
        {"a replacement without its new name, after valid keys",
         std::string(R"({"acf": {"icao": "B738", "author": "Zibo"}, "speed": {"taxi": 5},
                        "checkHeights": [{"name": "Low", "height": 300}], "replace_dref": [{"old": "sim/a"}]})"),
         false, "[ERROR] JSON exception in ("},
        {"an empty answer", std::string(""), false,
         "[ERROR] Could not process aircraft config download: "},
        // A profile names its aircraft; error pages and empty objects do not.
        {"an empty object", std::string("{}"), false, kNoProfile},
        {"an error object", std::string(R"({"error": "rate limited"})"), false, kNoProfile},
        {"a not-found object", std::string(R"({"message": "Not Found"})"), false, kNoProfile},
        {"an array", std::string("[]"), false, kNoProfile},
        {"a text", std::string(R"("B738")"), false, kNoProfile},
        {"an aircraft that is no object", std::string(R"({"acf": "B738", "speed": {"taxi": 5}})"), false,
         kNoProfile},
        // Every reader, the inner ones too, must have read its part.
        {"a requirement whose name is a number",
         std::string(R"({"acf": {"icao": "B738", "author": "Zibo"}, "requirementGroups": [{"requirements": [
             {"name": "Fine", "primaryCondition": "1"}, {"name": 5, "primaryCondition": "1"}]}]})"),
         false, "[ERROR] JSON exception in (void Requirement::from_json(const ordered_json&, bool)) = "},
        {"a group whose name is a number",
         std::string(R"({"acf": {"icao": "B738", "author": "Zibo"}, "requirementGroups": [{"name": 5}]})"),
         false, "[ERROR] JSON exception in (void RequirementGroup::from_json(const ordered_json&, bool)) = "},
        {"a check height without a name",
         std::string(R"({"acf": {"icao": "B738", "author": "Zibo"}, "checkHeights": [{"height": 300}]})"),
         false, "[ERROR] JSON exception in (void CheckHeight::from_json(const ordered_json&, bool)) = "},
        // Past the limits of a profile: refused before it is read.
        {"an object of many keys", gwtest::manyKeys(40000), false,
         "[ERROR] Could not process aircraft config download: JSON object with more than 256 members"},
        {"a text one byte longer than a profile's texts may be",
         gwtest::withLongText(R"({"acf": {"icao": "B738", "author": "Zibo"}, "checkHeights": [{"name": )", 4096,
                              "}]}"),
         false, "[ERROR] Could not process aircraft config download: JSON text longer than 4095 bytes"},
        {"a body larger than any profile", std::string(600 * 1024, ' '), false,
         "[ERROR] Could not process aircraft config download: an answer of 614400 bytes, more than the "
         "524288 bytes it may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::resetComponents();
        officialOnline();
        // The file is rewritten before each case, because the applied case overwrites it.
        writeFile(kFile, stored);
        AircraftConfig profile("B738", "Zibo", false);
        // 12 differs from both the built-in 30 and the published 18, so a partial apply would
        // show.
        profile.taxiSpeed = 12;
        // A download must be pending for the answer to be taken; the queue is never started here,
        // so the queued request itself is not served.
        ASSERT_TRUE(profile.download(true, false));
        const AircraftConfig before = profile;
        std::optional<std::string> answer = c.answer;
        LogWatch log;
        // The answer is handed in directly, as it would arrive on the simulator thread: official
        // source, autosave on.
        EXPECT_EQ(profile.processDownload(answer, OFFICIAL, true), c.done);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        }
        // Only an answer that arrived can be refused for its content, and it must give one error
        // line in total, not one for each nested reader.
        if (!c.done && c.answer) {
            EXPECT_EQ(log.count("[ERROR]"), 1) << "one line says why\n" << log.dump();
        }
        // The pending flag is cleared whether the answer was applied or refused.
        EXPECT_FALSE(profile.downloadPending);
        if (c.done) {
            // 18 and "Visual" come from the published profile and replace the values set before
            // the download.
            EXPECT_EQ(profile.taxiSpeed, 18);
            EXPECT_EQ(profile.checkHeights[0].getName(), "Visual");
            EXPECT_FALSE(profile.officialUnavailable);
            EXPECT_TRUE(OnlineInfo::Instance()->isDownloadedProfile(profile));
            EXPECT_TRUE(log.contains("[DEBUG] AC autosave"));
            EXPECT_EQ(readFile(kFile), gw::jsonFileText(profile.to_json()));
        } else {
            EXPECT_TRUE(profile == before);
            EXPECT_EQ(profile.checkHeights[0].getName(), before.checkHeights[0].getName());
            // A missing answer marks the official source as unavailable; a wrong answer does not,
            // because the source did answer.
            EXPECT_EQ(profile.officialUnavailable, !c.answer.has_value());
            // No profile was recorded as downloaded, so asking for one throws.
            EXPECT_THROW(OnlineInfo::Instance()->getDownloadedAC(), NoAcException);
            EXPECT_EQ(readFile(kFile), stored);
        }
    }
}

// A profile naming another aircraft is still applied and saved, after two mismatch error lines,
// and the current ICAO is kept.
TEST_F(ProfileDownload, AProfileForAnotherAircraftIsAppliedWithTheMismatchLines) {
    officialOnline();
    fs::create_directories(fs::path(kFile).parent_path());
    AircraftConfig profile("B738", "Zibo", false);
    std::string other = kPublished;
    // 24 is the length of the quoted ICAO-and-author text that is searched for, so exactly that
    // text is swapped for another aircraft's.
    other.replace(other.find(R"("B738", "author": "Zibo")"), 24, R"("A320", "author": "Abcdefgh")");
    std::optional<std::string> answer = other;
    LogWatch log;
    EXPECT_TRUE(profile.processDownload(answer, OFFICIAL, true));
    EXPECT_TRUE(log.inOrder({"[ERROR] Aircraft ICAO missmatch. Looks like there is an mistake in the loaded "
                             "profile.\nProfile:A320;\nCurrent:B738;",
                             "[ERROR] Aircraft Author missmatch.", "processDownload: autosave=1,done=1,source=OFFICIAL",
                             "[DEBUG] AC autosave"}))
        << log.dump();
    // The profile keeps its own ICAO while the document's other values, such as taxi speed 18, are
    // taken.
    EXPECT_EQ(profile.getICAO(), "B738");
    EXPECT_EQ(profile.taxiSpeed, 18);
    EXPECT_EQ(readFile(kFile), gw::jsonFileText(profile.to_json()));
}

// The request queue's worker reads a downloaded profile and compiles its
// conditions: the simulator thread takes the profile over and evaluates each
// condition once, compiling nothing, with the log lines and states that
// reading the same document on the simulator thread gives, and it is there
// that the live snapshot learns the names the conditions ask for.
TEST_F(ProfileDownload, TheSimulatorThreadCompilesNothingOfADownloadedProfile) {
    // A name that the live snapshot learns only when the conditions are evaluated; the "Fresh"
    // requirement reads it.
    hostdata::defineFloatArray("test/fresh", {1.0f, 2.0f});
    std::string sum = "1";
    // "1" followed by 70 " + 1" terms gives a sum of 71 ones.
    for (int i = 0; i < 70; ++i) sum += " + 1";  // more numbers than a shared shape takes
    // The conditions cover a known name, a shortcut, the new array, a missing name, an unknown
    // shortcut, a long sum behind an unbalanced ")" and a broken expression, so every kind of
    // condition log line appears and can be compared with a read on this thread.
    const std::string document = R"({"acf": {"icao": "B738", "author": "Zibo"},
        "checkHeights": [{"name": "Low", "height": 400, "primaryCondition": "$sim/flightmodel/position/y_agl < 401 + 3 * 7"}],
        "requirementGroups": [{"name": "Checks", "requirements": [
            {"name": "Slow", "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 151 + 7 * 3",
             "secondaryCondition": "$.not_vis_app"},
            {"name": "Fresh", "primaryCondition": "$test/fresh#1 > 2 - 2 * 5"},
            {"name": "Missing", "primaryCondition": "$sim/nothing/here > 0"},
            {"name": "Unknown shortcut", "primaryCondition": "$.visual"},
            {"name": "Long", "primaryCondition": ")" + sum + R"( > 3"},
            {"name": "Broken", "primaryCondition": "(1 > 2 + 8"}]}]})";
    server.serve(kOfficialTarget, {200, document});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    // The live snapshot as the reading above met it: nothing looked up in vain
    // yet (it looks a missing name up once, whoever reads it).
    Recorder::Instance()->liveSnapshot = AllDref(AllDref::Role::Live);
    AircraftConfig& current = *AircraftConfig::Instance();
    // No autosave, so no file is written in this test.
    ASSERT_TRUE(current.download(false, false));
    // Keeps only the conditions' lines, cut from " Glideward " on, so that lines written at
    // different times can be compared.
    const auto messages = [](const std::vector<std::string>& lines) {
        std::vector<std::string> texts;  // the conditions' lines, without the time of day
        for (const std::string& line : lines)
            if (line.find("requirement") != std::string::npos || line.find("shortcut") != std::string::npos)
                texts.push_back(line.substr(line.find(" Glideward ")));
        return texts;
    };

    LogWatch log;
    // The compilation count on this thread must not change across the take-over, which shows the
    // worker did all the compiling.
    const std::size_t compiledBefore = gw::compilationsOnThisThread();
    queue()->start();
    // The worker runs in real time, so runUntil sleeps between frames until the answer has been
    // taken over.
    ASSERT_TRUE(runUntil([&] { return !current.downloadPending; }));
    EXPECT_EQ(gw::compilationsOnThisThread(), compiledBefore) << "compiled on the simulator thread";
    const std::vector<std::string> downloadLines = log.lines();
    EXPECT_TRUE(log.contains("processDownload: autosave=0,done=1,source=OFFICIAL")) << log.dump();
    // No pending names and a held "test/fresh" show the simulator thread looked the names up
    // itself while evaluating.
    EXPECT_TRUE(Recorder::Instance()->liveSnapshot.pendingNames().empty()) << "asked for off the simulator thread";
    const std::vector<std::string> held = Recorder::Instance()->liveSnapshot.heldNames();
    EXPECT_NE(std::find(held.begin(), held.end(), "test/fresh"), held.end());

    // The same document read directly on this thread serves as the reference for the log lines and
    // states.
    AircraftConfig fileRead("B738", "Zibo", false);
    LogWatch fileLog;
    ASSERT_TRUE(fileRead.from_json(nlohmann::ordered_json::parse(document), false));
    EXPECT_EQ(messages(downloadLines), messages(fileLog.lines()));
    const std::vector<std::string> conditionLines = messages(downloadLines);
    // Among the download's condition lines, only the missing name gives "Dataref not found", and
    // only once.
    EXPECT_EQ(std::count_if(conditionLines.begin(), conditionLines.end(),
                            [](const std::string& line) { return line.find("Dataref not found") != std::string::npos; }),
              1)
        << log.dump();
    // ASSERT rather than EXPECT, because the loop below indexes both profiles' requirements.
    ASSERT_TRUE(current == fileRead);
    EXPECT_EQ(current.checkHeights[0].primaryCondition.isLiveCapable(),
              fileRead.checkHeights[0].primaryCondition.isLiveCapable());
    auto& downloaded = current.requirementGroups[0].requirements;
    auto& read = fileRead.requirementGroups[0].requirements;
    for (std::size_t r = 0; r < read.size(); ++r) {
        SCOPED_TRACE(read[r].getName());
        // The first five condition slots of each requirement must agree on whether they can be
        // evaluated live.
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(downloaded[r].conditions()[k]->isLiveCapable(), read[r].conditions()[k]->isLiveCapable());
    }
}

// A profile that does not fit in a frame's share of time is taken over in
// the frames that follow: until its last condition was evaluated the previous
// rules stay in force, then they change at once, with the log lines, states
// and file that a take-over within one frame gives; a save asked for
// afterwards lands after the download's own.
TEST_F(ProfileDownload, AProfileBeyondAFramesShareIsTakenOverInTheFramesThatFollow) {
    // One check height and four requirements make five conditions, and the take-over evaluates one
    // condition a frame.
    const std::string document = R"({"acf": {"icao": "B738", "author": "Zibo"}, "speed": {"taxi": 17},
        "checkHeights": [{"name": "Low", "height": 400, "primaryCondition": "$sim/flightmodel/position/y_agl < 401"}],
        "requirementGroups": [{"name": "Checks", "requirements": [
            {"name": "Slow", "primaryCondition": "$sim/flightmodel/position/indicated_airspeed < 150"},
            {"name": "Missing", "primaryCondition": "$sim/nothing/here > 0"},
            {"name": "Text", "primaryCondition": "'$sim/aircraft/view/acf_ICAO' == 'B738'"},
            {"name": "Broken", "primaryCondition": "(1 > 2 + 8"}]}]})";
    // Keeps the error lines, cut from " Glideward " on, so that lines written at different times
    // can be compared.
    const auto conditionLines = [](const std::vector<std::string>& lines) {
        std::vector<std::string> texts;  // without the time of day
        for (const std::string& line : lines)
            if (line.find("[ERROR]") != std::string::npos) texts.push_back(line.substr(line.find(" Glideward ")));
        return texts;
    };
    // The reference: the same document taken over in a single call, without saving.
    AircraftConfig oneFrame("B738", "Zibo", false);
    std::vector<std::string> oneFrameLines;
    {
        std::optional<std::string> answer = document;
        LogWatch log;
        ASSERT_TRUE(oneFrame.processDownload(answer, OFFICIAL, false));
        oneFrameLines = conditionLines(log.lines());
    }
    // Both the missing name (two lines) and the broken text must appear, otherwise the later
    // comparison would prove nothing.
    ASSERT_EQ(oneFrameLines.size(), 3u) << "a missing dataref (two lines) and a broken text: "
                                        << ::testing::PrintToString(oneFrameLines);

    server.serve(kOfficialTarget, {200, document});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    // The live snapshot as the reading above met it: nothing looked up in vain
    // yet (it looks a missing name up once, whoever reads it).
    Recorder::Instance()->liveSnapshot = AllDref(AllDref::Role::Live);
    AircraftConfig& current = *AircraftConfig::Instance();
    const AircraftConfig before = current;
    // Held for the whole test, it limits the take-over to one step a frame, so the take-over
    // spreads over several frames.
    const gwtest::OneStepAFrame oneStepAFrame;
    LogWatch log;
    ASSERT_TRUE(current.download(true, false));
    queue()->start();
    // Waits only for delivery: the answer was served once and the queue is empty, but it has not
    // been taken over yet.
    ASSERT_TRUE(runUntil([&] { return server.count(kOfficialTarget) == 1 && queued() == 0; }));
    EXPECT_TRUE(current.downloadPending);
    EXPECT_TRUE(current == before) << "taken over in the frame that delivered it";
    int frames = 0;
    // The cap of 100 frames keeps a stalled take-over from hanging the test.
    while (current.takeOverRunning() && frames < 100) {
        // In every frame the profile is either wholly the old one or wholly the new one.
        EXPECT_TRUE(current == before || current == oneFrame) << "half taken over";
        host().runFrames(1);
        ++frames;
    }
    // Five conditions taken one a frame need at least five frames.
    EXPECT_GE(frames, 5) << "one condition a frame";
    EXPECT_FALSE(current.downloadPending);
    EXPECT_TRUE(current == oneFrame);
    EXPECT_EQ(conditionLines(log.lines()), oneFrameLines) << log.dump();
    auto& taken = current.requirementGroups[0].requirements;
    auto& read = oneFrame.requirementGroups[0].requirements;
    for (std::size_t r = 0; r < read.size(); ++r)
        EXPECT_EQ(taken[r].primaryCondition.isLiveCapable(), read[r].primaryCondition.isLiveCapable()) << r;

    // A save asked for after the download's autosave; once the saves are finished, the file must
    // hold this later state.
    current.taxiSpeed = 20;
    ASSERT_TRUE(current.save());
    // Called before reading the file, because saves are written off the simulator thread.
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kFile), gw::jsonFileText(current.to_json())) << "the download's save landed last";
}

// Another profile put in place while a download is still taken over (an
// aircraft change, the settings window's "Apply") ends the take-over: the
// new rules stay.
TEST_F(ProfileDownload, AProfilePutInPlaceEndsATakeOverAtWork) {
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    AircraftConfig& current = *AircraftConfig::Instance();
    const gwtest::OneStepAFrame oneStepAFrame;
    LogWatch log;
    ASSERT_TRUE(current.download(true, false));
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return server.count(kOfficialTarget) == 1 && queued() == 0; }));
    // The scenario needs the take-over still running when the profile is replaced.
    ASSERT_TRUE(current.takeOverRunning());
    // Assigning another profile to the singleton ends the take-over at once.
    current = AircraftConfig("A320", "Abcdefgh", false);
    EXPECT_FALSE(current.takeOverRunning());
    // Fifty frames would let a take-over that was still running finish; the new profile must stay
    // untouched, with no adoption logged and no file saved.
    host().runFrames(50);
    EXPECT_TRUE(current == AircraftConfig("A320", "Abcdefgh", false));
    EXPECT_FALSE(log.contains("processDownload: autosave=1,done=1")) << log.dump();
    EXPECT_FALSE(fs::exists(kFile));
}

// The frames that deliver a download, adopt it and save it start no thread:
// the queue's worker and the profile writer run from the enable on.
TEST_F(ProfileDownload, AdoptingAndSavingADownloadStartsNoThreadInTheFrames) {
    // Records each profile write together with the thread that made it.
    gwtest::ScopedProfileWrites writes;
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    AircraftConfig& current = *AircraftConfig::Instance();
    // Both threads are started before the count is taken, so any thread started later comes from
    // the download's frames.
    gw::profileSaves().start();  // as the enable starts it, with the queue
    queue()->start();
    const int threadsBefore = threadsStartedHere();
    ASSERT_TRUE(current.download(true, false));
    ASSERT_TRUE(runUntil([&] { return !current.downloadPending; }));
    // Waits for the autosave's single write.
    ASSERT_TRUE(writes.gate.waitForWrites(1));
    EXPECT_EQ(threadsStartedHere(), threadsBefore);
    gw::profileSaves().finish();
    EXPECT_EQ(readFile(kFile), current.fileText());
    // The write ran on another thread than this one, which runs the frames.
    EXPECT_NE(writes.gate.writes()[0].thread, std::this_thread::get_id()) << "saved in the frame";
}

// An undefined source is refused before anything changes: pending stays set by hand, and the taxi
// speed keeps its built-in 30.
TEST_F(ProfileDownload, AnUndefinedSourceChangesNothing) {
    AircraftConfig profile("B738", "Zibo", false);
    profile.downloadPending = true;
    std::optional<std::string> answer = kPublished;
    LogWatch log;
    EXPECT_FALSE(profile.processDownload(answer, UNDEFINED, true));
    EXPECT_TRUE(log.contains("[ERROR] Undefined download source. Aborting"));
    EXPECT_TRUE(profile.downloadPending);
    EXPECT_EQ(profile.taxiSpeed, 30);
}

TEST_F(ProfileDownload, TheAirlinesMissingProfileFallsBackToTheOfficialOneWhenSaving) {
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    // The test server does not serve the airline's target, so the airline answers without a
    // profile and the autosaving download falls back to the official one.
    airlineOnline(true);
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    AircraftConfig& current = *AircraftConfig::Instance();
    LogWatch log;
    ASSERT_TRUE(current.download(true, false));
    queue()->start();
    // Taken over once delivered, in the frames its share of time needs.
    ASSERT_TRUE(runUntil([&] { return server.count(kOfficialTarget) == 1 && queued() == 0 && !current.downloadPending; }));
    EXPECT_TRUE(log.inOrder({"Downloading aircraft profile using VA Setting",
                             "VA profile not available. Auto-download from official source",
                             "Downloading aircraft profile using Default Setting",
                             "processDownload: autosave=1,done=1,source=OFFICIAL", "AC autosave"}))
        << log.dump();
    // The airline target was asked for once and failed, which sets vaUnavailable.
    EXPECT_EQ(server.count(kAirlineTarget), 1);
    EXPECT_TRUE(current.vaUnavailable);
    EXPECT_FALSE(current.officialUnavailable);
    EXPECT_FALSE(current.downloadPending);
    EXPECT_EQ(current.taxiSpeed, 18);
    EXPECT_TRUE(OnlineInfo::Instance()->isDownloadedProfile(current));
    gw::profileSaves().finish();  // the file is written off the simulator thread
    EXPECT_EQ(readFile(kFile), gw::jsonFileText(current.to_json()));
}

// Without autosave, a missing airline profile only sets vaUnavailable: nothing is asked of the
// official source and no file is written.
TEST_F(ProfileDownload, FromTheSettingsWindowTheAirlinesMissingProfileIsOnlyReported) {
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    airlineOnline(true);
    AircraftConfig workingCopy("B738", "Zibo", false);
    ASSERT_TRUE(workingCopy.download(false, false));
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    // Runs three more seconds after the queue is empty, long enough for a fallback to be queued
    // and served if one were made.
    host().runFor(3.0);
    EXPECT_TRUE(workingCopy.vaUnavailable);
    EXPECT_EQ(server.count(kOfficialTarget), 0);
    EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(ProfileDownload, ADownloadWithoutSavingChangesOnlyTheCopyThatAsked) {
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    // A copy, not a reference, so the downloaded values must reach only this copy while the
    // singleton keeps 30.
    AircraftConfig official = *AircraftConfig::Instance();
    ASSERT_TRUE(official.download(false, true));
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !official.downloadPending; }));
    EXPECT_EQ(official.taxiSpeed, 18);
    EXPECT_EQ(AircraftConfig::Instance()->taxiSpeed, 30);
    EXPECT_TRUE(OnlineInfo::Instance()->isDownloadedProfile(official));
    EXPECT_FALSE(fs::exists(kFile));
}

// At most one download of a profile is queued: a new one replaces the one
// waiting, and one whose answer the worker is preparing ends that work and is
// dropped when it is delivered. The newest one's answer lands.
TEST_F(ProfileDownload, ANewDownloadOfAProfileReplacesTheOneItHasQueued) {
    // Two downloads are asked for before the worker starts: the second replaces the first, so its
    // autosave=0 is the one logged.
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    AircraftConfig profile("B738", "Zibo", false);
    ASSERT_TRUE(profile.download(true, false));
    ASSERT_TRUE(profile.download(false, false));
    EXPECT_EQ(queued(), 1u);
    LogWatch log;
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return !profile.downloadPending && queued() == 0; }));
    EXPECT_EQ(log.count("processDownload:"), 1) << log.dump();
    EXPECT_TRUE(log.contains("processDownload: autosave=0,done=1,source=OFFICIAL")) << log.dump();
    // Only one request reached the server.
    EXPECT_EQ(server.count(kOfficialTarget), 1);

    // The worker prepares a large download when the next one is asked.
    server.serve(kOfficialTarget, {200, gwtest::profileOfNewShapes(gwtest::kRequirementsAtTheLimits)});
    const std::size_t compiledBefore = gw::compilationsInProcess();
    ASSERT_TRUE(profile.download(true, false));
    // Waits until more than ten conditions have been compiled, so the replacement arrives while
    // the worker is preparing.
    ASSERT_TRUE(runUntil([&] { return gw::compilationsInProcess() > compiledBefore + 10; }));
    server.serve(kOfficialTarget, {200, kPublished});
    ASSERT_TRUE(profile.download(false, false));
    ASSERT_TRUE(runUntil([&] { return log.count("processDownload:") == 2 && queued() == 0; }));
    // Fewer compilations than the large profile needs show that its preparation stopped once it
    // was replaced.
    EXPECT_LT(gw::compilationsInProcess() - compiledBefore, static_cast<std::size_t>(gwtest::kRequirementsAtTheLimits))
        << "the replaced download was prepared to its end";
    EXPECT_TRUE(log.inOrder({"Profile download for B738_by_Zibo dropped: a newer download replaced it",
                             "processDownload: autosave=0,done=1,source=OFFICIAL"}))
        << log.dump();
    EXPECT_FALSE(profile.downloadPending);
    // The replaced download had autosave on; the missing file shows it was not saved.
    EXPECT_FALSE(fs::exists(kFile)) << "the replaced download was saved";
}

TEST_F(ProfileDownload, ALateAnswerReachesNoReplacedOrDestroyedProfile) {
    server.serve(kOfficialTarget, {200, kPublished});
    officialOnline();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    // The singleton's download, with autosave.
    ASSERT_TRUE(AircraftConfig::Instance()->download(true, false));
    std::vector<AircraftConfig> movedAway;
    {
        AircraftConfig remembered("B738", "Zibo", false);
        // A second copy's download, official and without saving; the copy is then moved from and
        // destroyed before its answer arrives.
        ASSERT_TRUE(remembered.download(false, true));
        // The profile a move makes is another one: the answer is not its.
        movedAway.push_back(std::move(remembered));
    }  // gone before its answer, as the main object's copy at disable
    // The aircraft changed before the answers came.
    *AircraftConfig::Instance() = AircraftConfig("A320", "Abcdefgh", false);
    LogWatch log;
    queue()->start();
    ASSERT_TRUE(runUntil([&] { return queued() == 0; }));
    // Both answers are dropped, in the order they were queued: the singleton's because the
    // aircraft changed, the copy's because it is gone.
    EXPECT_TRUE(log.inOrder(
        {"[DEBUG] Profile download for B738_by_Zibo dropped: the aircraft changed",
         "[DEBUG] Profile download for B738_by_Zibo dropped: the profile that asked is gone"}))
        << log.dump();
    // Neither answer reached processDownload, so the new aircraft keeps the built-in values and
    // nothing is saved or recorded.
    EXPECT_EQ(log.count("processDownload:"), 0);
    EXPECT_EQ(AircraftConfig::Instance()->getICAO(), "A320");
    EXPECT_EQ(AircraftConfig::Instance()->taxiSpeed, 30);
    EXPECT_THROW(OnlineInfo::Instance()->getDownloadedAC(), NoAcException);
    EXPECT_FALSE(fs::exists(kFile));
}

// Going online queues a download of the current profile only when its autoUpdate is set.
TEST_F(ProfileDownload, GoingOnlineDownloadsTheCurrentProfileWhenItUpdatesItself) {
    GeneralConfig::Instance()->set_onlineMode(true);
    // Drops anything that setting online mode may have queued.
    forgetRequests();
    *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    AircraftConfig::Instance()->autoUpdate = false;
    OnlineInfo::Instance()->isOnlineEvent(true);
    EXPECT_EQ(queued(), 0u);
    // Goes back offline, so the next call is again a change to online.
    OnlineInfo::Instance()->isOnlineEvent(false);
    AircraftConfig::Instance()->autoUpdate = true;
    OnlineInfo::Instance()->isOnlineEvent(true);
    EXPECT_EQ(queuedTargets(), std::vector<std::string>{at(kOfficialTarget)});
    EXPECT_TRUE(AircraftConfig::Instance()->downloadPending);
}
