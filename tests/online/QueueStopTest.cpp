// The request queue's stop (a disable) while its worker prepares a large
// downloaded profile: the stop ends that work at once, wherever
// it comes (compiling the conditions, copying the profile, writing its file's
// text, freeing what a preparation cut short made, right after the next
// start), and the download is asked again at the next start. Whether a stop
// waited for the work is told by what the worker did meanwhile: one short
// step (a condition compiled, a record copied, written or freed), or the
// thousands of allocations and frees of the rest, however fast or busy the
// machine is. It replaces the process's allocation functions, so it runs on
// its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/WorkerAllocations.h"
#include "OnlineTestSupport.h"
#include "ProfileOfNewShapes.h"
#include "PublishedProfile.h"
#include "TlsTestServer.h"
#include "core/GeneralConfig.h"
#include "online/OnlineInfo.h"
#include "rules/AircraftConfig.h"
#include "rules/ExpressionEvaluator.h"

namespace {

using Clock = std::chrono::steady_clock;

// More than a short step of the worker makes (compiling one of these
// conditions is the largest, up to some 2,500 allocations and frees), far
// less than what is left of the work at every moment a stop comes here.
constexpr long kOneStep = 5000;
// The same for a record freed, a few dozen.
constexpr long kOneFree = 300;
// A stop that hangs; no stop of a busy machine comes near it.
constexpr auto kHang = std::chrono::seconds(30);

// The preparations and releases of the downloads queued when markTheWorker()
// was called: the thread that runs them is counted, and where each began.
std::atomic<int> preparationsBegun{0};
std::atomic<int> releasesBegun{0};
std::atomic<long> begunAt{0};

void markTheWorker() {
    RequestQueueAccess::changeQueued([](HTTPSendStruct& request) {
        request.prepare = [prepare = request.prepare](const ServerAnswer& answer, const HTTPCancel& cancel) {
            worker_allocations::markThisThread();
            begunAt = worker_allocations::made.load();
            ++preparationsBegun;
            prepare(answer, cancel);
        };
        request.release = [release = request.release](const HTTPCancel& cancel) {
            worker_allocations::markThisThread();
            begunAt = worker_allocations::made.load();
            ++releasesBegun;
            return release(cancel);
        };
    });
}

// The worker's allocations and frees since the preparation or release it is at began.
long workDone() { return worker_allocations::made - begunAt; }

// A download request's work on `answer` run to its end on a thread of its
// own, as the queue's worker runs it: its preparation, and the release of
// what the preparation made.
struct Work {
    Work(const HTTPSendStruct& request, const ServerAnswer& answer) {
        std::thread([&] {
            worker_allocations::markThisThread();
            const HTTPCancel notStopped;
            long before = worker_allocations::made;
            request.prepare(answer, notStopped);
            preparation = worker_allocations::made - before;
            before = worker_allocations::made;
            request.release(notStopped);
            release = worker_allocations::made - before;
        }).join();
    }
    long preparation = 0;
    long release = 0;
};

class ProfileDownload : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        std::filesystem::create_directories("Output/preferences/Glideward");
        GeneralConfig::Instance()->set_onlineMode(true);
        OnlineInfo::Instance()->isOnlineEvent(true);
        forgetRequests();
    }

    // Stops the queue: what the worker did meanwhile (its allocations and
    // frees, the conditions it compiled), and how long it took.
    struct Stop {
        long work;
        std::size_t compiled;
        std::chrono::duration<double, std::milli> took;
    };
    static Stop stopNow() {
        const long before = worker_allocations::made;
        const std::size_t compiledBefore = gw::compilationsInProcess();
        const Clock::time_point start = Clock::now();
        queue()->stop();
        return {worker_allocations::made - before, gw::compilationsInProcess() - compiledBefore, Clock::now() - start};
    }
    // Lets the worker go on until it has done `work` of what it is at.
    static bool workUntil(long work) {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(120);
        while (workDone() < work && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::microseconds(100));
        return workDone() >= work;
    }
    // Starts the queue and lets the simulator run until the worker begins
    // one more preparation (`releases`: release) of a marked request.
    static bool startUntilBegun(bool releases = false) {
        std::atomic<int>& begun = releases ? releasesBegun : preparationsBegun;
        const int before = begun;
        queue()->start();
        return runUntil([&] { return begun > before; }, 120.0);
    }
    // `workLeft`: the allocations and frees, `compilationsLeft` the
    // conditions, of the work the stop meets.
    // `step`: the most a short step of that work makes.
    static void expectAtOnce(const Stop& stop, long workLeft, double compilationsLeft, long step) {
        EXPECT_LE(stop.compiled, 1u) << "the stop waited for the worker's compiling (" << compilationsLeft << " left)";
        EXPECT_LT(stop.work, step) << "the stop waited for the worker's work (" << workLeft << " left; "
                                   << stop.took.count() << " ms)";
        EXPECT_LT(stop.took, kHang);
        EXPECT_TRUE(workLeft > 3 * step || compilationsLeft > 3)
            << "no work left that a stop could wait for: " << workLeft << ", " << compilationsLeft << " conditions";
    }
};

}  // namespace

TEST_F(ProfileDownload, TheQueuesStopEndsThePreparationOfADownloadAtOnce) {
    // Half the answer's limits: far more work than a step left at every
    // moment, in a test that stays within its time on a busy machine.
    constexpr int kRequirements = gwtest::kRequirementsAtTheLimits / 2;
    // Each preparation reads a profile of its own, all alike in cost.
    int profilesServed = 0;
    const auto nextProfile = [&] {
        return gwtest::profileOfNewShapes(kRequirements, ++profilesServed * kRequirements);
    };
    AircraftConfig profile("B738", "Zibo", false);
    ASSERT_TRUE(profile.download(true, true));  // saved: its file's text is made too
    std::vector<HTTPSendStruct> measured = RequestQueueAccess::queued();
    ASSERT_EQ(measured.size(), 1u);
    forgetRequests();
    const Work work(measured.front(), ServerAnswer::read(nextProfile(), answerlimits::aircraftProfile));
    measured.clear();

    int asked = 0;
    // At these shares of the preparation's work (compiling the conditions),
    // and near its end (copying the profile, writing its file's text). Each
    // time a new download replaces the one the last stop cut, whose
    // preparation is freed on the worker at the start.
    std::vector<long> moments;
    for (const double share : {0.5, 0.75, 0.9, 0.97}) moments.push_back(static_cast<long>(share * work.preparation));
    moments.push_back(work.preparation - 4 * kOneStep);
    for (const long reached : moments) {
        SCOPED_TRACE(::testing::Message() << "the stop at " << reached << " of the preparation's " << work.preparation
                                          << " allocations and frees");
        server.serve(gwtest::kOfficialProfileTarget, {200, nextProfile()});
        ASSERT_TRUE(profile.download(true, true));
        markTheWorker();
        ASSERT_TRUE(startUntilBegun());
        ++asked;
        ASSERT_TRUE(workUntil(reached));
        const double left = 1.0 - static_cast<double>(reached) / static_cast<double>(work.preparation);
        expectAtOnce(stopNow(), work.preparation - reached, left * kRequirements, kOneStep);
        EXPECT_TRUE(profile.downloadPending);
        EXPECT_EQ(queued(), 1u) << "kept for the next start";
    }

    // Right after a start, as the preparation begins to free what the one
    // before made (cut near its end), before it reads the answer again.
    for (int time = 1; time <= 3; ++time) {
        SCOPED_TRACE(::testing::Message() << "right after a start, time " << time);
        server.serve(gwtest::kOfficialProfileTarget, {200, nextProfile()});
        ASSERT_TRUE(startUntilBegun());
        ++asked;
        expectAtOnce(stopNow(), work.release + work.preparation, kRequirements, kOneStep);
    }

    const long before = worker_allocations::made;
    host().runFor(3.0);
    EXPECT_EQ(worker_allocations::made, before) << "the worker works on after the stop";
    EXPECT_EQ(profile.taxiSpeed, 30);

    // A disable ends the profile's download (the queue stopped): what its
    // preparation made is freed on the worker from the next start, and a stop
    // meanwhile leaves the rest for the start after, before its exchanges.
    profile.endDownload();
    EXPECT_EQ(queued(), 0u);
    ASSERT_TRUE(startUntilBegun(true));
    expectAtOnce(stopNow(), work.release, 0, kOneFree);
    queue()->start();

    server.serve(gwtest::kOfficialProfileTarget, {200, gwtest::kPublishedProfile});
    ASSERT_TRUE(profile.download(false, true));
    ASSERT_TRUE(runUntil([&] { return !profile.downloadPending; }, 120.0));
    EXPECT_EQ(profile.taxiSpeed, 18);
    EXPECT_EQ(server.count(gwtest::kOfficialProfileTarget), asked + 1);
}

// A stop once the conditions are compiled (here a profile without any) still
// ends the preparation before the copy and the file's text: the worker makes
// no download to deliver.
TEST_F(ProfileDownload, AStopAfterTheConditionsLeavesNoDownloadToDeliver) {
    AircraftConfig profile("B738", "Zibo", false);
    ASSERT_TRUE(profile.download(true, true));
    std::vector<HTTPSendStruct> request = RequestQueueAccess::queued();
    ASSERT_EQ(request.size(), 1u);
    forgetRequests();
    ServerAnswer answer = ServerAnswer::read(R"({"acf": {"icao": "B738", "author": "Zibo"}, "speed": {"taxi": 12}})",
                                             answerlimits::aircraftProfile);
    HTTPCancel stop;
    stop.cancel();
    std::thread([&] { request.front().prepare(answer, stop); }).join();
    request.front().callback(answer);
    EXPECT_FALSE(profile.takeOverRunning());
    host().runFrames(10);
    EXPECT_EQ(profile.taxiSpeed, 30);
}
