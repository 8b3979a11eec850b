// Lines logged from many threads at once stay whole and keep one order in the
// in-memory log and the simulator's log.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"

namespace {

// The lines the sink received, standing in for the simulator's log (the log
// calls the sink under logMutex()).
std::vector<std::string> sunk;
// Appends a copy of each line in the order the log hands them over.
void keepLine(const char* line) { sunk.emplace_back(line); }

TEST(LogThreads, LinesFromManyThreadsStayWholeAndInTheSameOrderInBothLogs) {
    // Clears both logs under the lock, so that the counts below cover only this test's lines.
    setLogSink(&keepLine);
    {
        std::lock_guard<std::mutex> lock(logMutex());
        log_vector.clear();
        sunk.clear();
    }
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread's payload differs in both length and letter: thread 0 writes 100 'a's
            // and thread 7 writes 450 'h's. A line torn or mixed with another would fail the
            // suffix check.
            const std::string payload(100 + t * 50, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) Log(DEBUG, "thread %d line %d %s", t, i, payload.c_str());
        });
    for (auto& thread : threads) thread.join();

    std::vector<std::string> lines;
    std::vector<std::string> simulatorLog;
    {
        std::lock_guard<std::mutex> lock(logMutex());
        lines = log_vector;
        simulatorLog = sunk;
    }
    // The sink is removed before the first ASSERT can leave the test early, so that later tests do
    // not append to sunk.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // Equal order in both logs shows that each line is appended and sunk in one step under the
    // same lock.
    EXPECT_EQ(simulatorLog, lines);
    // next[t] is the line index expected next from thread t. It rises by one for each line
    // matched.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        int t = -1, i = -1;
        const auto at = line.find("[DEBUG] thread ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "[DEBUG] thread %d line %d", &t, &i), 2) << line;
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
        const std::string payload(100 + t * 50, static_cast<char>('a' + t));
        // The line must end in exactly its own thread's payload followed by one newline.
        EXPECT_EQ(line.substr(line.size() - payload.size() - 1), payload + "\n");
    }
}

TEST(LogThreads, AHoldKeepsOnlyTheLinesOfItsOwnThread) {
    setLogSink(&keepLine);
    {
        std::lock_guard<std::mutex> lock(logMutex());
        sunk.clear();
    }
    std::vector<HeldLogLine> held;
    {
        LogHold hold;
        // The other thread's line is not caught by this hold. It goes straight to the sink.
        std::thread other([] { Log(INFO, "from the other thread"); });
        other.join();
        Log(INFO, "from the holding thread");
        held = hold.release();
    }
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].message, "from the holding thread");
    std::lock_guard<std::mutex> lock(logMutex());
    // Only the other thread's line reaches the sink. The holding thread's line was released into
    // held and never written.
    ASSERT_EQ(sunk.size(), 1u);
    EXPECT_NE(sunk[0].find("[INFO] from the other thread"), std::string::npos);
}

}  // namespace
