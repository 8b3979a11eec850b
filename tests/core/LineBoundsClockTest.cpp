// The line bounds measure their spans on the clock that never goes back:
// whatever the UTC clock does meanwhile (set back by the pilot, a time
// service correcting it a little every frame), a step failing every other
// frame for a minute, and a line asked for every frame, give the lines a
// steady minute gives, and every failure is still logged or counted.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "core/Clock.h"
#include "core/EveryFrameGuard.h"
#include "core/LineAllowance.h"

namespace line_bounds_clock {
namespace {

std::int64_t utcNow = 0;
std::int64_t steadyNow = 0;
std::int64_t utcClock() { return utcNow; }
std::int64_t steadyClock() { return steadyNow; }

constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kMillisecond = 1'000;
constexpr std::int64_t kFrame = kSecond / 60;
constexpr int kFramesAMinute = 3600;

// What the UTC clock does from one frame to the next, frame `f`; the steady
// clock goes on by a frame.
struct ClockPattern {
    const char* what;
    std::int64_t (*utcStep)(int f);
};

const ClockPattern kPatterns[] = {
    {"UTC keeps time", [](int) { return kFrame; }},
    {"UTC goes back a frame every frame", [](int) { return -kFrame; }},
    {"UTC goes +17 ms and -1 ms by turns", [](int f) { return f % 2 ? -kMillisecond : 17 * kMillisecond; }},
    {"UTC is set back an hour every ten seconds",
     [](int f) { return f % 600 == 599 ? -3600 * kSecond : kFrame; }},
    {"UTC stands still", [](int) { return std::int64_t{0}; }},
};

class LineBoundsClock : public ::testing::TestWithParam<ClockPattern> {
protected:
    void SetUp() override {
        utcNow = 1717225509LL * kSecond;
        steadyNow = 5 * kSecond;
        gw::setUtcSource(&utcClock);
        gw::setSteadySource(&steadyClock);
    }
    void TearDown() override {
        gw::setUtcSource(nullptr);
        gw::setSteadySource(nullptr);
    }
    void nextFrame(int f) {
        utcNow += GetParam().utcStep(f);
        steadyNow += kFrame;
    }
};

long long sumOf(const std::vector<std::string>& messages, const std::regex& line) {
    long long sum = 0;
    std::smatch match;
    for (const std::string& message : messages)
        if (std::regex_match(message, match, line)) sum += std::stoll(match[1]);
    return sum;
}

}  // namespace

// A step that fails every frame, and one that fails every other frame, for a
// steady minute: one line of its own each, then a count line at each stop;
// the one that runs through between its failures says a count at its first
// run-through and every 20 s after too.
TEST_P(LineBoundsClock, TheEveryFrameGuardLogsAsInASteadyMinute) {
    struct Step {
        const char* what;
        int failsEvery;  // frames
        int countLines;
    };
    const gw::FailureLine line{FATAL, "Exception in(%s) = %s", "Unknown error"};
    const std::regex count(R"(\[FATAL\] (\d+) further failures? of the step in \(the loop\) (?:were|was) not logged.*)");
    for (const Step& pattern : {Step{"failing every frame", 1, 1}, Step{"failing every other frame", 2, 4}}) {
        SCOPED_TRACE(pattern.what);
        gw::EveryFrameGuard step{"the step"};
        LogWatch watch;
        int failures = 0;
        for (int f = 0; f < kFramesAMinute; ++f) {
            const bool fails = f % pattern.failsEvery == 0;
            failures += fails;
            step.guard("the loop", [&] {
                if (fails) throw std::runtime_error("Dataref not found");
            }, line);
            nextFrame(f);
        }
        step.stop();
        const std::vector<std::string> messages = watch.messages();
        int ownLines = 0, countLines = 0;
        for (const std::string& message : messages) {
            ownLines += message == "[FATAL] Exception in(the loop) = Dataref not found";
            countLines += std::regex_match(message, count);
        }
        EXPECT_EQ(ownLines, 1) << watch.dump();
        EXPECT_EQ(countLines, pattern.countLines) << watch.dump();
        EXPECT_EQ(ownLines + sumOf(messages, count), failures) << "every failure logged or counted";
    }
}

// A line asked for every frame for a steady minute, the count of the span
// said each second as the main loop does: the span's 10 lines, then one line
// counting the others once the span is over.
TEST_P(LineBoundsClock, TheLineAllowanceLogsAsInASteadyMinute) {
    gw::LineAllowance allowance{10, 60 * kSecond, ERROR, "Dataref not found"};
    LogWatch watch;
    int allowed = 0;
    for (int f = 0; f < kFramesAMinute; ++f) {
        allowed += allowance.allow();
        if (f % 60 == 59) allowance.sayCountOfPastSpan();
        nextFrame(f);
    }
    EXPECT_EQ(allowed, 10);
    EXPECT_EQ(watch.messages(), std::vector<std::string>{}) << "the span is not over yet";
    for (int f = kFramesAMinute; f < kFramesAMinute + 60; ++f) nextFrame(f);
    allowance.sayCountOfPastSpan();
    EXPECT_EQ(watch.messages(),
              std::vector<std::string>{"[ERROR] Dataref not found: " + std::to_string(kFramesAMinute - 10) +
                                       " further lines not logged"});
}

INSTANTIATE_TEST_SUITE_P(Patterns, LineBoundsClock, ::testing::ValuesIn(kPatterns),
                         [](const ::testing::TestParamInfo<ClockPattern>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace line_bounds_clock
