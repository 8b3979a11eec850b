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
