// Lines logged from many threads at once stay whole and keep one order in the
// in-memory log and the simulator's log.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XPLMUtilities.h"
#include "core/Log.h"
#include "simhost/Host.h"

namespace {

TEST(LogThreads, LinesFromManyThreadsStayWholeAndInTheSameOrderInBothLogs) {
    simhost::Host::instance().reset();
    setLogSink(&XPLMDebugString);
    {
        std::lock_guard<std::mutex> lock(logMutex());
        log_vector.clear();
    }
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string payload(100 + t * 50, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) Log(DEBUG, "thread %d line %d %s", t, i, payload.c_str());
        });
    for (auto& thread : threads) thread.join();

    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        lines = log_vector;
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(simhost::Host::instance().debugStrings(), lines);
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        int t = -1, i = -1;
        const auto at = line.find("[DEBUG] thread ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "[DEBUG] thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
        const std::string payload(100 + t * 50, static_cast<char>('a' + t));
        EXPECT_EQ(line.substr(line.size() - payload.size() - 1), payload + "\n");
    }
    // Logging from workers is no SDK misuse.
    EXPECT_TRUE(simhost::Host::instance().offMainThreadCalls().empty());
}

TEST(LogThreads, AHoldKeepsOnlyTheLinesOfItsOwnThread) {
    simhost::Host::instance().reset();
    setLogSink(&XPLMDebugString);
    std::vector<HeldLogLine> held;
    {
        LogHold hold;
        std::thread other([] { Log(INFO, "from the other thread"); });
        other.join();
        Log(INFO, "from the holding thread");
        held = hold.release();
    }
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].message, "from the holding thread");
    const std::vector<std::string> written = simhost::Host::instance().debugStrings();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("[INFO] from the other thread"), std::string::npos);
}

}  // namespace
