// Moving along a tape by time and the stopwatch's text, as values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogWatch.h"
#include "analysis/TapeTime.h"

namespace {

using boost::posix_time::milliseconds;
using boost::posix_time::ptime;

// Time stamps every `stepMs` from a fixed start.
std::vector<ptime> timesEvery(int stepMs, std::size_t count) {
    // A fixed start keeps every case's time stamps the same, so only the spacing between samples
    // decides the moves.
    const ptime start(boost::gregorian::date(2024, 6, 1), boost::posix_time::hours(12));
    std::vector<ptime> times;
    // Sample i lies stepMs × i after the start; a step of 400 puts index 3 at 1200 ms.
    for (std::size_t i = 0; i < count; ++i) times.push_back(start + milliseconds(stepMs * static_cast<int>(i)));
    return times;
}

std::size_t move(const std::vector<ptime>& times, int ms, std::size_t index) {
    // moveAlong sees the tape only as its size plus an accessor, so reading past the end throws
    // from at() instead of returning garbage.
    return gw::moveAlong(times.size(), [&times](std::size_t i) { return times.at(i); }, ms, index);
}

}  // namespace

TEST(MoveAlongTape, ReachesTheFirstSampleAtOrBeyondTheTargetWithinTheLimits) {
    struct Case {
        const char* what;
        int stepMs;
        std::size_t size;
        int ms;
        std::size_t from;
        std::size_t expected;
    };
    // With a 400 ms step, forward 1000 ms from index 0 passes 400 and 800 and stops at index 3
    // (1200 ms). Backward 1000 ms from index 10 (4000 ms) stops at index 7 (2800 ms). Forward
    // moves end at size − 2 and backward moves at index 2; a start already past that limit stays
    // where it is.
    const Case cases[] = {
        {"forward onto a sample exactly at the target", 1000, 20, 3000, 4, 7},
        {"forward to the first sample after the target", 400, 20, 1000, 0, 3},
        {"no movement", 1000, 20, 0, 5, 5},
        {"forward stops at the second-to-last sample", 1000, 10, 3000, 7, 8},
        {"forward from the second-to-last sample stays", 1000, 10, 3000, 8, 8},
        {"forward from the last sample stays", 1000, 10, 3000, 9, 9},
        {"backward onto a sample exactly at the target", 1000, 20, -3000, 10, 7},
        {"backward to the first sample before the target", 400, 20, -1000, 10, 7},
        {"backward stops at sample 2", 1000, 20, -3000, 5, 2},
        {"backward from below sample 2 stays", 1000, 20, -3000, 1, 1},
        {"forward on a one-sample tape", 1000, 1, 3000, 0, 0},
        {"backward on a one-sample tape", 1000, 1, -3000, 0, 0},
        {"forward on a two-sample tape", 1000, 2, 3000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(move(timesEvery(c.stepMs, c.size), c.ms, c.from), c.expected);
    }
}

// At most 10001 samples in either direction; only the backward limit is logged.
TEST(MoveAlongTape, MovesAtMost10001Samples) {
    const std::vector<ptime> times = timesEvery(1, 30000);
    {
        LogWatch log;
        // A target 20000 samples ahead is cut to 10001 steps, landing on index 10101, and nothing
        // is logged.
        EXPECT_EQ(move(times, 20000, 100), 100u + 10001u);
        EXPECT_EQ(log.count("MoveTape overflow"), 0);
    }
    {
        LogWatch log;
        // The same cut going backward gives index 14999 and logs exactly one overflow line.
        EXPECT_EQ(move(times, -20000, 25000), 25000u - 10001u);
        EXPECT_EQ(log.count("[ERROR] MoveTape overflow"), 1);
    }
    {
        LogWatch log;
        // 10000 steps stays under the limit, so index 15000 is reached without a log line.
        EXPECT_EQ(move(times, -10000, 25000), 15000u);
        EXPECT_EQ(log.count("MoveTape overflow"), 0);
    }
}

TEST(StopwatchText, SecondsWithMicrosecondsOnlyWhenThereAreAny) {
    struct Case {
        boost::posix_time::time_duration elapsed;
        const char* expected;
    };
    // Seconds always have two digits. The six-digit microsecond part appears only when it is
    // nonzero, so 2 s prints as "02".
    const Case cases[] = {
        {boost::posix_time::microseconds(153402), "00.153402"},
        {boost::posix_time::seconds(2), "02"},
        {boost::posix_time::microseconds(12000001), "12.000001"},
        {boost::posix_time::seconds(0), "00"},
    };
    for (const Case& c : cases) EXPECT_EQ(gw::elapsedText(c.elapsed), c.expected);
}
