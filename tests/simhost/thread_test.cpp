// The main-thread rule: SDK calls from other threads are recorded and refused,
// while the log takes lines from every thread.
#include <atomic>
#include <cstdio>
#include <thread>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMDataAccess.h"
#include "XPLMProcessing.h"
#include "probe/Probe.h"
#include "simhost/Clock.h"

namespace {

using ::testing::ElementsAre;

using ThreadTest = HostTest;

TEST_F(ThreadTest, SdkCallsFromAPluginsWorkerThreadAreRecorded) {
    simhost::Plugin probe = loadEnabledProbe(PROBE_A);
    // The probe's flight loops run on the main thread here, so nothing is recorded.
    host.runFrames(3);  // the probe's own calls on the main thread count for nothing
    EXPECT_TRUE(host.offMainThreadCalls().empty());
    probe.sendMessage(probe::kCallFromWorker);
    // Only the worker's two SDK calls are recorded, by name and in order; its log line still gets
    // through, and XPLMDebugString is not listed.
    EXPECT_THAT(host.offMainThreadCalls(), ElementsAre("XPLMFindDataRef", "XPLMGetDataf"));
    EXPECT_TRUE(host.logContains("[probe a] hello from a worker"));
    host.clearOffMainThreadCalls();
    EXPECT_TRUE(host.offMainThreadCalls().empty());
}

TEST_F(ThreadTest, ARefusedCallDoesNothingAndReturnsZero) {
    host.set("sim/flightmodel/position/y_agl", 12.0);
    XPLMDataRef agl = XPLMFindDataRef("sim/flightmodel/position/y_agl");
    float fromWorker = -1;
    XPLMDataRef foundByWorker = agl;
    std::thread worker([&] {
        // Each refused call returns zero or null: the read gives 0 instead of 12, and the lookup
        // gives null even though the dataref exists.
        fromWorker = XPLMGetDataf(agl);
        foundByWorker = XPLMFindDataRef("sim/flightmodel/position/y_agl");
        XPLMRegisterFlightLoopCallback([](float, float, int, void*) { return -1.0f; }, -1.0f, nullptr);
    });
    worker.join();
    EXPECT_EQ(fromWorker, 0.0f);
    EXPECT_EQ(foundByWorker, nullptr);
    EXPECT_THAT(host.offMainThreadCalls(),
                ElementsAre("XPLMGetDataf", "XPLMFindDataRef", "XPLMRegisterFlightLoopCallback"));
    // The refusals changed nothing, so the main thread still reads 12.
    EXPECT_EQ(XPLMGetDataf(agl), 12.0f);
}

TEST_F(ThreadTest, DebugStringsFromManyThreadsAreAllKeptWhole) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &go] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                XPLMDebugString(line.c_str());
                SimHostUtcMicroseconds();  // the clock is safe from any thread too
            }
        });
    }
    go = true;
    host.runFrames(10);
    for (auto& thread : threads) thread.join();

    const auto lines = host.logLines();
    // 8 threads times 200 lines gives 1600, with no line lost or split into two.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        // Each line must parse whole, and each thread's line numbers must run 0, 1, 2 … in order.
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    }
    // Neither log writes nor clock reads from other threads are recorded as off-thread calls.
    EXPECT_TRUE(host.offMainThreadCalls().empty());
}

}  // namespace
