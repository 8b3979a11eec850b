// The landing analysis' scans over plain series: touchdowns found in the
// ground-contact flag, and extremes that had to be held.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "LogWatch.h"
#include "analysis/TapeScans.h"

namespace {

namespace pt = boost::posix_time;

// Time stamps of samples at these seconds.
gw::SampleTimes timesAt(const std::vector<double>& seconds) {
    const pt::ptime start(boost::gregorian::date(2024, 6, 1), pt::hours(12));
    gw::SampleTimes times;
    for (double s : seconds) times.push_back(start + pt::microseconds(static_cast<long long>(std::llround(s * 1e6))));
    return times;
}

// `count` samples `step` seconds apart.
std::vector<double> evenly(std::size_t count, double step) {
    std::vector<double> seconds;
    for (std::size_t i = 0; i < count; ++i) seconds.push_back(static_cast<double>(i) * step);
    return seconds;
}

// A contact flag sampled every `step` seconds from 0 to `until`, 1 within the
// given stretches [from, to) of seconds.
std::vector<double> contactFlag(double step, double until, const std::vector<std::pair<double, double>>& onGround) {
    std::vector<double> flag;
    for (double t = 0; t < until - 1e-9; t += step) {
        bool on = false;
        for (const auto& [from, to] : onGround) on = on || (t >= from - 1e-9 && t < to - 1e-9);
        flag.push_back(on ? 1 : 0);
    }
    return flag;
}

}  // namespace

// Ground contact over time, sampled every 0.1 s unless said otherwise.
TEST(TapeScans, TouchdownsAreContactsThatHoldAndEndAfterASecondInTheAir) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> onGround;  // stretches of seconds
        std::vector<std::size_t> touchdowns;               // sample indexes
        double step = 0.1;
    };
    const Case cases[] = {
        {"one contact that stays", {{3.0, 20}}, {30}},
        {"a contact before sample 5 is never a touchdown", {{0.3, 0.45}}, {}},
        {"the first possible touchdown sample is 5", {{0.0, 20}}, {5}},
        {"a contact of 250 ms is none", {{3.0, 3.25}}, {}, 0.05},
        {"a contact of 300 ms is one", {{3.0, 3.3}}, {60}, 0.05},
        {"airborne for 0.6 s after 2 s on the ground: one", {{1.0, 3.0}, {3.6, 20}}, {10}},
        {"airborne for 1.2 s after 2 s on the ground: two", {{1.0, 3.0}, {4.2, 20}}, {10, 42}},
        {"0.4 s on the ground, 1.3 s up: the scan resumes at 1.5 s and meets the ground within 1 s",
         {{1.0, 1.4}, {2.7, 20}}, {10}},
        {"three contacts a few seconds apart", {{1.0, 2.0}, {5.0, 6.0}, {9.0, 20}}, {10, 50, 90}},
        {"never on the ground", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> flag = contactFlag(c.step, 20, c.onGround);
        EXPECT_EQ(gw::findTouchdowns(flag, timesAt(evenly(flag.size(), c.step))), c.touchdowns);
    }
}

// A value that is not exactly 1 starts no contact, one that is not exactly 0
// does not end one.
TEST(TapeScans, ContactFlagsCountOnlyAsExactlyOneAndZero) {
    std::vector<double> flag(40, 0);
    for (std::size_t i = 10; i < 40; ++i) flag[i] = 0.5;
    EXPECT_TRUE(gw::findTouchdowns(flag, timesAt(evenly(flag.size(), 0.1))).empty());
    for (std::size_t i = 10; i < 40; ++i) flag[i] = 1;
    for (std::size_t i = 25; i < 40; ++i) flag[i] = 0.5;  // still on the ground
    flag[38] = 1;
    EXPECT_EQ(gw::findTouchdowns(flag, timesAt(evenly(flag.size(), 0.1))), std::vector<std::size_t>{10});
}

namespace {
// Vertical speeds sampled every 0.5 s: -600 for 3 s, one sample at -1500,
// then -700, -720 and -710, each for 3 s.
std::vector<double> spikySinkRates() {
    std::vector<double> v;
    for (int i = 0; i < 6; ++i) v.push_back(-600);
    v.push_back(-1500);
    for (double rate : {-700.0, -720.0, -710.0})
        for (int i = 0; i < 6; ++i) v.push_back(rate);
    return v;
}
}  // namespace

TEST(TapeScans, HeldExtremesIgnoreSpikesShorterThanTheHold) {
    struct Case {
        const char* what;
        std::vector<double> values;
        double step;
        bool seekMinimum;
        double expected;
        int fallbacks;  // "using default calculation" lines
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a single spike is not held", spikySinkRates(), 0.5, true, -720, 0},
        {"the greatest held value of the same series", spikySinkRates(), 0.5, false, -600, 0},
        {"a constant descent", std::vector<double>(20, -700), 0.5, true, -700, 0},
        {"a steady rise holds no value: the plain least one", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
         0.5, true, 100, 1},
        {"an oscillation stays at or below its top", {1, 5, 1, 5, 1, 5, 1, 5, 1, 5}, 0.5, true, 5, 0},
        {"values that cannot be compared leave the plain extreme", {nan, nan, nan, nan, nan, -3, nan}, 1.0, true, -3,
         1},
        {"nothing comparable: the sentinel", {nan, nan, nan, nan, nan}, 1.0, false, -9999, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        const double held = gw::heldExtreme(c.values, timesAt(evenly(c.values.size(), c.step)), 0,
                                            c.values.size() - 1, c.seekMinimum, 2000, "sim/x");
        EXPECT_EQ(held, c.expected);
        EXPECT_EQ(log.count("[ERROR] Filter error, using default calculation. dataref: sim/x"), c.fallbacks);
        EXPECT_EQ(log.count("Duration to short"), 0);
    }
}

// The hold window: a candidate needs 2 s of samples before the last one, and
// every sample up to the first one 2 s after it must stay at or beyond it.
TEST(TapeScans, AHeldValueNeedsItsWholeWindow) {
    const gw::SampleTimes times = timesAt(evenly(9, 0.5));
    // -900 from 1.0 s to 2.5 s: the sample at 3.0 s (2 s after) is excluded from its window.
    const std::vector<double> rates = {-500, -500, -900, -900, -900, -900, -400, -400, -400};
    EXPECT_EQ(gw::heldExtreme(rates, times, 0, 8, true, 2000, "v"), -900);
    // One sample less of -900: no longer held for the whole window.
    std::vector<double> shorter = rates;
    shorter[5] = -400;
    EXPECT_EQ(gw::heldExtreme(shorter, times, 0, 8, true, 2000, "v"), -500);
    // The candidate at 3.0 s is 1 s before the last sample: never a candidate.
    std::vector<double> late = {-500, -500, -500, -500, -500, -500, -950, -950, -950};
    EXPECT_EQ(gw::heldExtreme(late, times, 0, 8, true, 2000, "v"), -500);
}

// Only the values of the range are read; a range shorter than the hold, or
// one whose first index lies after its last, falls back with both lines.
TEST(TapeScans, ShortAndEmptyRangesFallBackToThePlainExtreme) {
    const gw::SampleTimes times = timesAt(evenly(10, 0.5));
    std::vector<double> values = {7, 7, 3, 9, 4, 7, 7, 7, 7, 7};
    struct Case {
        const char* what;
        std::size_t first, last;
        bool seekMinimum;
        double expected;
    };
    const Case cases[] = {
        {"1.5 s of samples, least", 2, 5, true, 3},
        {"1.5 s of samples, greatest", 2, 5, false, 9},
        {"a single sample", 3, 3, true, 9},
        {"first after last", 6, 2, true, 9999},
        {"first after last, greatest", 6, 2, false, -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        EXPECT_EQ(gw::heldExtreme(values, times, c.first, c.last, c.seekMinimum, 2000, "sim/v"), c.expected);
        EXPECT_TRUE(log.inOrder({"[ERROR] Filter error: Duration to short: sim/v",
                                 "[ERROR] Filter error, using default calculation. dataref: sim/v"}))
            << log.dump();
    }
}
