// A downloaded profile taken over in the frames that follow its delivery, as
// the rest of the plug-in sees it meanwhile: the approach monitor's worker
// and the recorder keep the datarefs of the rules in force until the new
// rules are adopted, which come with theirs; the adopted conditions count
// from the adoption; texts as long as the settings window writes them are
// taken; and every take-over at work shares one frame's share of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LogWatch.h"
#include "OnlineTestSupport.h"
#include "PublishedProfile.h"
#include "TakeOverSupport.h"
#include "TestFiles.h"
#include "analysis/MonitorPass.h"
#include "analysis/Recorder.h"
#include "core/BackgroundSave.h"
#include "core/Clock.h"
#include "core/GeneralConfig.h"
#include "core/JsonText.h"
#include "online/OnlineInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"
#include "rules/ProfileRelease.h"
#include "rules/ProfileTakeOver.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

const std::string kFile = "./Output/preferences/Glideward/aircraftConfigs/B738_by_Zibo.gwcfg";
const std::string kTarget = gwtest::kOfficialProfileTarget;

using gwtest::holdingRequirements;
using gwtest::OneStepAFrame;
using gwtest::profileWith;
using gwtest::requirement;

class TakeOver : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        fs::create_directories("Output/preferences/Glideward/aircraftConfigs");
        GeneralConfig::Instance()->set_onlineMode(true);
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
        *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
    }

    static AircraftConfig& live() { return *AircraftConfig::Instance(); }

    // Reads `document` into the live profile on the simulator thread, as the
    // aircraft's file is read.
    static void readLive(const ordered_json& document) {
        std::lock_guard<std::mutex> lock(profileMutex());
        ASSERT_TRUE(live().from_json(document, false));
    }

    // Serves `document` and downloads it into the live profile; returns when
    // its take-over has started (or, for a small one, ended) in frames.
    void downloadLive(const ordered_json& document, bool autosave = false) {
        server.serve(kTarget, {200, document.dump()});
        ASSERT_TRUE(live().download(autosave, false));
        queue()->start();
        ASSERT_TRUE(runUntil([] { return live().takeOverRunning() || !live().downloadPending; }));
    }

    // One pass of the approach monitor's worker: a copy of the live snapshot
    // taken on the simulator thread, the live profile's groups judged against
    // it on a thread of its own under the profile lock.
    static std::vector<ApproachMonitorMessage> monitorPass() {
        AllDref sample = Recorder::Instance()->liveSnapshot.workerCopy();
        const gw::UtcTime now = gw::utcNow();
        MonitorPassResult pass;
        std::thread worker([&] {
            const std::atomic<bool> stop{false};
            std::lock_guard<std::mutex> lock(profileMutex());
            pass = evaluateLiveGroups(live().requirementGroups, sample, now, stop);
        });
        worker.join();
        return pass.lines;
    }

    static std::string failing(const std::vector<ApproachMonitorMessage>& lines) {
        std::string names;
        for (const ApproachMonitorMessage& line : lines)
            if (line.type > 0) names += "[" + line.text + "]";
        return names;
    }

    static bool held(const std::string& name) {
        const std::vector<std::string> names = Recorder::Instance()->liveSnapshot.heldNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

}  // namespace

// The rules in force read a dataref the download's do not: while the
// download is taken over, every worker pass (and every sample the recorder
// takes) still has it; the adopted rules find theirs, the download's own
// replacement included, from the frame of the adoption on.
TEST_F(TakeOver, TheRulesInForceKeepTheirDatarefsAndAdoptedRulesComeWithTheirs) {
    hostdata::defineFloat("test/old", 5);
    hostdata::defineFloat("test/new", 5);
    hostdata::defineFloat("test/agl", 300);
    readLive(profileWith({requirement("Old rule", "$test/old > 1")}));
    ASSERT_EQ(failing(monitorPass()), "");

    ordered_json download = profileWith(holdingRequirements("test/new", 6), "New");
    download["replace_dref"] = {{{"old", "sim/flightmodel/position/y_agl"}, {"new", "test/agl"}}};
    const OneStepAFrame oneStepAFrame;
    ASSERT_NO_FATAL_FAILURE(downloadLive(download));
    int frames = 0;
    while (live().takeOverRunning()) {
        ASSERT_LT(frames, 1000);
        const bool oldRulesInForce = live().requirementGroups[0].getGroupName() != "New";
        EXPECT_EQ(failing(monitorPass()), "") << "frame " << frames;
        if (oldRulesInForce) {
            EXPECT_TRUE(held("test/old")) << "frame " << frames;
        }
        host().runFrames(1);
        ++frames;
    }
    EXPECT_GE(frames, 30) << "a step a frame";
    ASSERT_EQ(live().requirementGroups[0].getGroupName(), "New");
    EXPECT_EQ(failing(monitorPass()), "");
    EXPECT_TRUE(held("test/new"));
    EXPECT_TRUE(held("test/agl")) << "the adopted rules' replacement";
    EXPECT_DOUBLE_EQ(Recorder::Instance()->liveSnapshot.getAdditional("sim/flightmodel/position/y_agl", true).val(),
                     300);
    EXPECT_TRUE(Recorder::Instance()->liveSnapshot.pendingNames().empty());
}

// The monitor's green "recovered" line counts from a group's last failure:
// a group adopted while it holds counts as judged at its adoption, as a
// profile read from its file there would, whenever the worker read it.
TEST_F(TakeOver, AGroupThatHoldsAtTheTakeOverFailedLastAtTheAdoption) {
    hostdata::defineFloat("test/new", 5);
    const OneStepAFrame oneStepAFrame;  // the adoption seconds after the worker's reading
    ASSERT_NO_FATAL_FAILURE(downloadLive(profileWith(holdingRequirements("test/new", 40))));
    ASSERT_TRUE(live().takeOverRunning());
    const gw::UtcTime delivered = gw::utcNow();
    gw::UtcTime before = delivered;
    while (live().takeOverRunning()) {
        before = gw::utcNow();
        host().runFrames(1);
    }
    const gw::UtcTime after = gw::utcNow();
    ASSERT_GT(after - delivered, std::chrono::seconds(2));
    const gw::UtcTime lastFailed = live().requirementGroups[0].lastFailed();
    EXPECT_GE(lastFailed, std::chrono::floor<std::chrono::seconds>(before));
    EXPECT_LE(lastFailed, std::chrono::floor<std::chrono::seconds>(after));
}

// A download replacing a thousand datarefs by names nobody publishes: its
// take-over names a few of them in the log, and counts the others in one
// line once its names are looked up; the holder's line likewise.
TEST_F(TakeOver, ADownloadNamingThousandsOfDatarefsNobodyPublishesLogsAFewOfThem) {
    ordered_json download = profileWith({requirement("Rule", "1")}, "Many");
    download["replace_dref"] = ordered_json::array();
    for (int i = 0; i < 1000; ++i)
        download["replace_dref"].push_back(
            {{"old", "acf/own_" + std::to_string(i)}, {"new", "server/replacement_" + std::to_string(i)}});
    LogWatch log;
    ASSERT_NO_FATAL_FAILURE(downloadLive(download));
    ASSERT_TRUE(runUntil([] { return !live().takeOverRunning(); }));
    ASSERT_EQ(live().requirementGroups[0].getGroupName(), "Many");
    EXPECT_EQ(log.count("[ERROR] Live snapshot not prepared, dataref not found: 'server/replacement_"), 10);
    EXPECT_EQ(log.count("[ERROR] Live snapshot not prepared, dataref not found: 990 further lines not logged"), 1);
    EXPECT_EQ(log.count("[ERROR] Dataref not found (ManagedDataref):server/replacement_"), 10);
    EXPECT_EQ(Recorder::Instance()->liveSnapshot.namesLookedUpInVain(), 1000u);
}

// A profile holds texts as long as the settings window writes them (a check
// height's condition, a group's name: 4,095 bytes) and as a real aircraft's
// rules need them; the answer's limit takes them all.
TEST_F(TakeOver, TextsAsLongAsTheSettingsWindowWritesAreTaken) {
    // Fourteen range tests on real datarefs, as a stable-approach rule has them.
    const struct {
        const char* dataref;
        const char* low;
        const char* high;
    } ranges[] = {{"sim/cockpit2/gauges/indicators/airspeed_kts_pilot", "120", "160"},
                  {"sim/cockpit2/gauges/indicators/vvi_fpm_pilot", "-1100", "-400"},
                  {"sim/cockpit2/gauges/indicators/roll_AHARS_deg_pilot", "-7", "7"},
                  {"sim/cockpit2/gauges/indicators/pitch_AHARS_deg_pilot", "-2.5", "7.5"},
                  {"sim/cockpit/radios/nav1_hdef_dot", "-1", "1"},
                  {"sim/cockpit/radios/nav1_vdef_dot", "-1", "1"},
                  {"sim/flightmodel2/gear/deploy_ratio", "1", "1"},
                  {"sim/flightmodel/controls/flaprat", "0.7", "1"},
                  {"sim/flightmodel2/misc/gforce_normal", "0.8", "1.3"},
                  {"sim/flightmodel/position/beta", "-5", "5"},
                  {"sim/cockpit2/engine/indicators/N1_percent#0", "40", "95"},
                  {"sim/cockpit2/controls/speedbrake_ratio", "0", "0.1"},
                  {"kelvo/glideward/position/altitude_agl_ft", "0", "1500"},
                  {"sim/flightmodel/failures/onground_any", "0", "0"}};
    std::string stable;
    for (const auto& range : ranges) {
        const std::string dataref = range.dataref;
        if (dataref.find('#') == std::string::npos && !host().hasDataRef(dataref)) hostdata::defineFloat(dataref, 1);
        stable += std::string(stable.empty() ? "" : " and ") + "($" + dataref + " >= " + range.low + " and $" +
                  dataref + " <= " + range.high + ")";
    }
    hostdata::defineFloatArray("sim/cockpit2/engine/indicators/N1_percent", {60, 60});
    ASSERT_GT(stable.size(), 1450u);
    // Compiled as written (a text comparison beside a dataref), up to the limit.
    std::string longest = "'$sim/aircraft/view/acf_ICAO' == 'B738'";
    while (longest.size() + 9 <= 4095) longest += " and 1 > 0";
    longest += std::string(4095 - longest.size(), ' ');
    ASSERT_EQ(longest.size(), 4095u);

    ordered_json stableProfile = profileWith({requirement("Stable", stable)});
    ordered_json described = profileWith({requirement("Described", "1")});
    described["requirementGroups"][0]["requirements"][0]["description"] = std::string(1100, 'd');
    ordered_json longCheckHeight = profileWith({});
    longCheckHeight["checkHeights"] = {{{"name", "Long"}, {"height", 500}, {"primaryCondition", longest}}};
    const ordered_json longGroupName = profileWith({requirement("Named", "1")}, std::string(4095, 'g'));
    struct Case {
        const char* name;
        const ordered_json& document;
    };
    const Case cases[] = {{"a condition of 14 range tests", stableProfile},
                          {"a description of 1,100 bytes", described},
                          {"a check height's condition of 4,095 bytes", longCheckHeight},
                          {"a group name of 4,095 bytes", longGroupName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live() = AircraftConfig("B738", "Zibo", false);
        std::optional<std::string> answer = c.document.dump();
        LogWatch log;
        ASSERT_TRUE(live().processDownload(answer, OFFICIAL, true)) << log.dump();
        EXPECT_EQ(log.count("[ERROR]"), 0) << log.dump();
        AircraftConfig expected("B738", "Zibo", false);
        ASSERT_TRUE(expected.from_json(c.document, false));
        EXPECT_TRUE(live() == expected);
        EXPECT_EQ(live().to_json()["checkHeights"], expected.to_json()["checkHeights"]);
        gw::profileSaves().finish();
        EXPECT_EQ(readFile(kFile), gw::jsonFileText(live().to_json()));
    }
}

// Every take-over at work, and the release of what they replaced, share one
// frame's share: two downloads at once (the live profile and the official
// copy an aircraft change asks for) run no more than one step past it, and
// so never two conditions compiled as written in one frame.
TEST_F(TakeOver, TakeOversAtWorkTogetherShareOneFramesShare) {
    std::vector<ordered_json> asWritten;
    for (int i = 0; i < 40; ++i)
        asWritten.push_back(requirement("Text " + std::to_string(i),
                                        "'$sim/aircraft/view/acf_ICAO' == 'B7" + std::to_string(i) + "'"));
    const ordered_json document = profileWith(asWritten);
    AircraftConfig official("B738", "Zibo", false);
    const OneStepAFrame oneStepAFrame;
    ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), document));
    host().runFrames(10);
    ASSERT_NO_FATAL_FAILURE(gwtest::deliver(official, document, true));
    ASSERT_TRUE(live().takeOverRunning() && official.takeOverRunning());
    int together = 0;
    int frames = 0;
    while (live().takeOverRunning() || official.takeOverRunning() || !ProfileRelease::Instance().empty()) {
        ASSERT_LT(frames, 5000);
        if (live().takeOverRunning() && official.takeOverRunning()) ++together;
        const std::size_t compiledBefore = gw::compilationsOnThisThread();
        host().runFrames(1);
        EXPECT_LE(gw::compilationsOnThisThread() - compiledBefore, 1u) << "frame " << frames;
        ++frames;
    }
    EXPECT_GT(together, 100) << "the two take-overs at work in the same frames";
    EXPECT_EQ(live().requirementGroups[0].requirements.size(), 40u);
    EXPECT_TRUE(official == live());
}
