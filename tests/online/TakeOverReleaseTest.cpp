// What a downloaded profile's take-over leaves behind is freed off the
// simulator thread, whether the rules were adopted or the take-over ended
// before (an aircraft change, the settings window's "Apply", a newer
// download): no frame frees a whole profile, and the releasing thread frees
// beside the approach monitor's worker. The frees of the simulator thread and
// of the others are counted, so this program replaces the process's
// allocation functions and runs on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OnlineTestSupport.h"
#include "TakeOverSupport.h"
#include "analysis/ApproachMonitor.h"
#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ProfileRelease.h"
#include "support/WatchedFrees.h"

namespace {

// The simulator thread's frees while `work` runs.
long simulatorFreesOf(const std::function<void()>& work) {
    const long before = watched_frees::simulatorThreadFrees.load();
    work();
    return watched_frees::simulatorThreadFrees.load() - before;
}

class TakeOverRelease : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        hostdata::defineFloat("test/new", 5);
        GeneralConfig::Instance()->set_onlineMode(true);
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
        *AircraftConfig::Instance() = AircraftConfig("B738", "Zibo", false);
        ProfileRelease::Instance().start();  // as the plug-in's enable does
    }
    void TearDown() override {
        ProfileRelease::Instance().stop();
        OnlineTest::TearDown();
    }
    static AircraftConfig& live() { return *AircraftConfig::Instance(); }
};

// The approach monitor at work while it lives, as during a descent in its
// band: its loop (every half second) hands its worker a copy of the live
// snapshot, refreshed every frame, for a pass over the process-wide profile.
class MonitorAtWork {
public:
    MonitorAtWork() {
        simhost::Host& host = simhost::Host::instance();
        host.set("sim/flightmodel/position/vh_ind_fpm", -700);
        host.set("kelvo/glideward/position/altitude_agl_ft", 1200);
        Recorder::Instance()->liveSnapshot.init({});
        refresh = host.addFrameHook([] { Recorder::Instance()->liveSnapshot.update(); });
        ApproachMonitor::Instance()->start();
        host.runFor(10.0);  // its first call
    }
    ~MonitorAtWork() {
        ApproachMonitor::Instance()->stop();
        simhost::Host::instance().removeFrameHook(refresh);
    }
    MonitorAtWork(const MonitorAtWork&) = delete;
    MonitorAtWork& operator=(const MonitorAtWork&) = delete;

private:
    int refresh = 0;
};

// A download of this many requirements costs thousands of frees.
constexpr int kRequirements = 300;
// What a frame or the call that ends a take-over may free: a condition's
// evaluation, with room; a requirement takes some twenty.
constexpr long kFreesInAFrame = 200;

}  // namespace

TEST_F(TakeOverRelease, NoFrameFreesAWholeProfileHoweverTheTakeOverEnds) {
    const nlohmann::ordered_json download =
        gwtest::profileWith(gwtest::holdingRequirements("test/new", kRequirements));
    const nlohmann::ordered_json newer = gwtest::profileWith(gwtest::holdingRequirements("test/new", 1), "Newer");
    struct Case {
        const char* name;
        std::function<void()> end;  // none: the take-over runs to its end
    };
    const Case cases[] = {
        {"adopted, the previous download's rules replaced", nullptr},
        {"an aircraft change", [] { live() = AircraftConfig("A320", "Abcdefgh", false); }},
        {"the settings window's Apply", [] { live() = AircraftConfig(live()); }},
        {"a newer download", [&newer] { gwtest::deliver(live(), newer); }},
    };
    const auto allFreed = [] { return !live().takeOverRunning() && ProfileRelease::Instance().empty(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live() = AircraftConfig("B738", "Zibo", false);
        if (!c.end) {
            // Rules in force as large as the download, for the adoption to replace.
            ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), download));
            while (!allFreed()) host().runFrames(1);
        }
        const long othersBefore = watched_frees::otherThreadFrees.load();
        const gwtest::OneStepAFrame oneStepAFrame;
        ASSERT_NO_FATAL_FAILURE(gwtest::deliver(live(), download));
        host().runFrames(10);
        ASSERT_TRUE(live().takeOverRunning());
        if (c.end) {
            EXPECT_LT(simulatorFreesOf(c.end), kFreesInAFrame) << "freed where it ended";
        }
        int frames = 0;
        while (!allFreed()) {
            ASSERT_LT(frames, 20 * kRequirements);
            EXPECT_LT(simulatorFreesOf([] { host().runFrames(1); }), kFreesInAFrame) << "frame " << frames;
            ++frames;
            std::this_thread::yield();
        }
        EXPECT_GT(watched_frees::otherThreadFrees.load() - othersBefore, 5L * kRequirements)
            << "freed on the releasing thread";
    }
}

// The aircraft changed between the worker's preparation of a download and
// its delivery: the completion drops it, and the prepared profile and its
// copy stay with the request, which the queue's worker frees.
TEST_F(TakeOverRelease, ADownloadDroppedAtItsDeliveryIsFreedOffTheSimulatorThread) {
    const nlohmann::ordered_json download =
        gwtest::profileWith(gwtest::holdingRequirements("test/new", kRequirements));
    ASSERT_TRUE(live().download(true, true));
    std::vector<HTTPSendStruct> queued = RequestQueueAccess::queued();
    ASSERT_EQ(queued.size(), 1u);
    RequestQueueAccess::clear();
    ServerAnswer answer = ServerAnswer::read(download.dump(), answerlimits::aircraftProfile);
    HTTPCancel cancel;
    std::thread([&] { queued.front().prepare(answer, cancel); }).join();

    live() = AircraftConfig("A320", "Abcdefgh", false);
    EXPECT_LT(simulatorFreesOf([&] { queued.front().callback(answer); }), kFreesInAFrame)
        << "freed in the delivering frame";
    EXPECT_FALSE(live().takeOverRunning());
    const long othersBefore = watched_frees::otherThreadFrees.load();
    std::thread([&] { queued.clear(); }).join();
    EXPECT_GT(watched_frees::otherThreadFrees.load() - othersBefore, 5L * kRequirements) << "freed with the request";
}

// The releasing thread frees what take-overs leave while the approach
// monitor's worker judges the rules in force on its own thread under the
// profile lock: the rules an adoption swapped out, and a download whose
// take-over ended before its adoption, go while passes run over the rules
// that replaced them, whose conditions share compiled forms with what is
// freed (ThreadSanitizer watches the three threads).
TEST_F(TakeOverRelease, WhatATakeOverLeavesIsFreedWhileTheMonitorJudgesTheRulesInForce) {
    const MonitorAtWork monitor;
    const auto passes = [] { return ApproachMonitor::Instance()->completedPasses(); };
    // Frames until the releasing thread has freed what it was handed and the
    // monitor's worker has judged the rules in force since.
    const auto runUntilFreedAndJudged = [&passes] {
        const std::uint64_t before = passes();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(ProfileRelease::Instance().empty() && passes() > before) && std::chrono::steady_clock::now() < limit)
            host().runFrames(1);
        return ProfileRelease::Instance().empty() && passes() > before;
    };
    const gwtest::OneStepAFrame oneStepAFrame;  // passes run during the take-overs
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::string adopted = "Adopted " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(
            gwtest::deliver(live(), gwtest::profileWith(gwtest::holdingRequirements("test/new", kRequirements), adopted)));
        for (int frames = 0; live().takeOverRunning(); ++frames) {
            ASSERT_LT(frames, 20 * kRequirements);
            host().runFrames(1);
        }
        ASSERT_EQ(live().requirementGroups[0].getGroupName(), adopted);
        ASSERT_TRUE(runUntilFreedAndJudged());

        ASSERT_NO_FATAL_FAILURE(gwtest::deliver(
            live(), gwtest::profileWith(gwtest::holdingRequirements("test/new", kRequirements), "Ended")));
        host().runFrames(kRequirements / 2);
        ASSERT_TRUE(live().takeOverRunning());
        AircraftConfig edited;
        {
            // The settings window's copy put in place unchanged, as its "Apply + Save" does.
            std::lock_guard<std::mutex> lock(profileMutex());
            edited = live();
            live() = edited;
        }
        EXPECT_FALSE(live().takeOverRunning());
        ASSERT_TRUE(runUntilFreedAndJudged());
        EXPECT_EQ(live().requirementGroups[0].getGroupName(), adopted);
        for (const ApproachMonitorMessage& line : ApproachMonitor::Instance()->getMonitorMessages())
            EXPECT_EQ(line.type, -1) << "a rule in force failed: " << line.text;
    }
    // Once the adopted group's green line has gone, the approach is stable.
    host().runFor(6.0);
    const std::uint64_t passesBeforeLast = passes();
    ASSERT_TRUE(runUntil([&] { return passes() > passesBeforeLast; }));
    const std::vector<ApproachMonitorMessage> lines = ApproachMonitor::Instance()->getMonitorMessages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "----- STABLE -----");
}
