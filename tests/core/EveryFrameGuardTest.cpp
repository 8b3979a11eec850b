// The guard of a step that runs every frame, on frames of a clock the test
// sets: which failures get a line of their own, and that the count lines say
// every other one, soon, with the step and the reasons they count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "core/Clock.h"
#include "core/EveryFrameGuard.h"

namespace {

// The components' clocks as the test sets them: here UTC keeps time, so the
// two read the same.
std::int64_t testUtc = 0;
std::int64_t testClock() { return testUtc; }

constexpr std::int64_t kSecond = 1'000'000;
// A frame at 60 frames a second, in microseconds.
constexpr std::int64_t kFrame = kSecond / 60;
constexpr int kFramesASecond = 60;
constexpr int kFramesAMinute = 60 * kFramesASecond;

const gw::FailureLine kLoopLine{FATAL, "Exception in(%s) = %s", "Unknown error in Recorder"};
// A frame that throws something that is no std::exception.
const std::string kOtherThrow = "(no std::exception)";

// A step run on frames of the test's clock.
class EveryFrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        testUtc = 1717225509LL * kSecond;
        gw::setUtcSource(&testClock);
        gw::setSteadySource(&testClock);
    }
    void TearDown() override {
        gw::setUtcSource(nullptr);
        gw::setSteadySource(nullptr);
    }

    // Runs one frame of a step, failing for `reason` (none: it runs
    // through), then moves the clock on.
    static gw::Outcome frame(gw::EveryFrameGuard& guard, const std::optional<std::string>& reason,
                             std::int64_t length = kFrame) {
        const gw::Outcome outcome = guard.guard("the loop", [&] {
            if (!reason) return;
            if (*reason == kOtherThrow) throw 7;
            throw std::runtime_error(*reason);
        }, kLoopLine);
        testUtc += length;
        return outcome;
    }
    gw::Outcome frame(const std::optional<std::string>& reason, std::int64_t length = kFrame) {
        return frame(step, reason, length);
    }

    gw::EveryFrameGuard step{"the step"};
};

// What the step's lines said.
struct Said {
    std::vector<std::string> failureLines;  // the reason of each failure's own line
    int countLines = 0;
    long long counted = 0;                   // the failures the count lines count
};

// Reads the step's lines; a line of another form, or a count line whose
// reasons do not add up to its count, fails the test.
Said said(const std::vector<std::string>& messages) {
    static const std::regex failure(R"(\[FATAL\] Exception in\(the loop\) = (.*))");
    static const std::regex count(
        R"(\[FATAL\] (\d+) further failures? of the step in \(the loop\) (?:were|was) not logged, by reason: (.*))");
    static const std::regex reason(R"((?:"[^"]*"|unknown exception|other reasons) \((\d+)\)(, |$))");
    Said result;
    std::smatch match;
    for (const std::string& message : messages) {
        if (message == "[FATAL] Unknown error in Recorder") {
            result.failureLines.push_back(kOtherThrow);
        } else if (std::regex_match(message, match, failure)) {
            result.failureLines.push_back(match[1]);
        } else if (std::regex_match(message, match, count)) {
            const long long failures = std::stoll(match[1]);
            const std::string reasons = match[2];
            long long byReason = 0;
            for (auto it = std::sregex_iterator(reasons.begin(), reasons.end(), reason); it != std::sregex_iterator();
                 ++it)
                byReason += std::stoll((*it)[1]);
            EXPECT_EQ(byReason, failures) << message;
            ++result.countLines;
            result.counted += failures;
        } else {
            ADD_FAILURE() << "not a line of the step: " << message;
        }
    }
    return result;
}

}  // namespace

// A failure gets its line when the step has not seen its reason in the last
// minute, whatever came between; every other one is counted, and a run-through
// says the count, naming each reason.
TEST_F(EveryFrameStep, LogsAFailureWhoseReasonItHasNotSeenInTheLastMinute) {
    struct Frame {
        const char* what;
        std::optional<std::string> reason;  // none: runs through
        std::int64_t after;                 // the time to the next frame
        std::vector<std::string> logged;
    };
    const std::string notFound = "[FATAL] Exception in(the loop) = Dataref not found";
    const Frame frames[] = {
        {"a first failure", "Dataref not found", 60 * kSecond - kFrame, {notFound}},
        {"seen a little under a minute ago", "Dataref not found", kFrame, {}},
        {"a run-through says the count", std::nullopt, 60 * kSecond - kFrame,
         {"[FATAL] 1 further failure of the step in (the loop) was not logged, by reason: \"Dataref not found\" (1)"}},
        {"seen a minute ago", "Dataref not found", kFrame, {notFound}},
        {"something that is no std::exception", kOtherThrow, kFrame, {"[FATAL] Unknown error in Recorder"}},
        {"again", kOtherThrow, kFrame, {}},
        {"an exception whose text is that of the other line", "unknown exception", kFrame,
         {"[FATAL] Exception in(the loop) = unknown exception"}},
        {"a fourth failure line within the minute: counted", "bad_alloc", kFrame, {}},
        {"a run-through a minute after the last count", std::nullopt, kFrame,
         {"[FATAL] 2 further failures of the step in (the loop) were not logged, by reason: unknown exception (1), "
          "\"bad_alloc\" (1)"}},
        {"seen lately", "bad_alloc", kFrame, {}},
        {"a run-through soon after the last count", std::nullopt, 20 * kSecond - 2 * kFrame, {}},
        {"a run-through 20 s after the last count", std::nullopt, kFrame,
         {"[FATAL] 1 further failure of the step in (the loop) was not logged, by reason: \"bad_alloc\" (1)"}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        LogWatch watch;
        const gw::Outcome outcome = !f.reason                 ? gw::Outcome::Completed
                                    : *f.reason == kOtherThrow ? gw::Outcome::OtherThrow
                                                               : gw::Outcome::Exception;
        EXPECT_EQ(frame(f.reason, f.after), outcome);
        EXPECT_EQ(watch.messages(), f.logged);
    }
    // A steady clock begun anew (a new session of the simulated host) counts
    // as a minute gone by.
    LogWatch setBack;
    testUtc -= 3600 * kSecond;
    frame("Dataref not found");
    EXPECT_EQ(setBack.messages(), std::vector<std::string>{notFound});
}

// However the step fails, frame after frame, its log stays a few lines a
// minute, a failure it has not seen lately gets a line of its own, and the
// lines account for every failure: each one is logged or counted in a line
// said by the time the step has run through for a while.
TEST_F(EveryFrameStep, LogsAFewLinesAMinuteAndAccountsForEveryFailure) {
    using Failure = std::function<std::optional<std::string>(int frame)>;
    struct Pattern {
        const char* what;
        int frames;  // then the step runs through for a minute
        Failure failure;
        int failureLines;
        int countLines;
        long long counted;
        std::vector<std::string> withALine;  // reasons that must get a line of their own
    };
    const auto alternating = [](int f) { return std::string(f % 2 ? "Dataref not found" : "Dataref not found: 'a/b'"); };
    constexpr int kTenMinutes = 10 * kFramesAMinute;
    const Pattern patterns[] = {
        {"10 different failures in 1 s, then 10 minutes without", kFramesASecond + kTenMinutes,
         [](int f) -> std::optional<std::string> {
             if (f >= kFramesASecond || f % 6 != 0) return std::nullopt;
             return "cause " + std::to_string(f / 6);
         },
         3, 2, 7, {"cause 0", "cause 1", "cause 2"}},
        {"one steady failure for 10 minutes", kTenMinutes, [](int) { return std::string("Dataref not found"); },
         1, 10, 35'999, {"Dataref not found"}},
        {"two causes alternating 5 s, then std::bad_alloc for 10 s", 15 * kFramesASecond,
         [&](int f) { return f < 5 * kFramesASecond ? alternating(f) : std::string("std::bad_alloc"); },
         3, 1, 897, {"Dataref not found", "Dataref not found: 'a/b'", "std::bad_alloc"}},
        {"two causes alternating 10 minutes, one std::bad_alloc at 30 s", kTenMinutes,
         [&](int f) { return f == 30 * kFramesASecond ? std::string("std::bad_alloc") : alternating(f); },
         3, 10, 35'997, {"std::bad_alloc"}},
        {"a cause whose text carries a number", kTenMinutes,
         [](int f) { return "value " + std::to_string(f) + " out of range"; },
         30, 10, 35'970, {"value 0 out of range"}},
        {"a failure every other frame", kTenMinutes,
         [](int f) { return f % 2 ? std::nullopt : std::optional<std::string>("Dataref not found"); },
         1, 31, 17'999, {"Dataref not found"}},
        {"an exception and something else thrown alternating", kTenMinutes,
         [](int f) { return std::string(f % 2 ? "bad_alloc" : kOtherThrow); },
         2, 10, 35'998, {"bad_alloc", kOtherThrow}},
    };
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        gw::EveryFrameGuard fresh{"the step"};
        LogWatch all;
        long long failures = 0;
        const int frames = pattern.frames + kFramesAMinute;
        for (int minute = 0; minute * kFramesAMinute < frames; ++minute) {
            LogWatch thisMinute;
            for (int f = minute * kFramesAMinute; f < (minute + 1) * kFramesAMinute && f < frames; ++f) {
                const std::optional<std::string> reason = f < pattern.frames ? pattern.failure(f) : std::nullopt;
                failures += reason.has_value();
                frame(fresh, reason);
            }
            const Said inTheMinute = said(thisMinute.messages());
            EXPECT_LE(inTheMinute.failureLines.size(), gw::EveryFrameGuard::kLinesPerMinute)
                << "minute " << minute << "\n" << thisMinute.dump();
            EXPECT_LE(inTheMinute.countLines, 60 * kSecond / gw::EveryFrameGuard::kCountLineSpacing)
                << "minute " << minute << "\n" << thisMinute.dump();
        }
        const Said whole = said(all.messages());
        EXPECT_EQ(static_cast<int>(whole.failureLines.size()), pattern.failureLines) << all.dump();
        EXPECT_EQ(whole.countLines, pattern.countLines) << all.dump();
        EXPECT_EQ(whole.counted, pattern.counted);
        EXPECT_EQ(static_cast<long long>(whole.failureLines.size()) + whole.counted, failures) << "none unsaid";
        for (const std::string& reason : pattern.withALine)
            EXPECT_NE(std::find(whole.failureLines.begin(), whole.failureLines.end(), reason),
                      whole.failureLines.end())
                << reason;

        // A new failure after a quiet minute is logged at once.
        LogWatch last;
        frame(fresh, "the last one");
        EXPECT_EQ(last.messages(), std::vector<std::string>{"[FATAL] Exception in(the loop) = the last one"});
    }
}

// Stopped, the step says at once what it counted; a second stop has nothing
// to say.
TEST_F(EveryFrameStep, AStopSaysTheCountAtOnce) {
    for (int f = 0; f < 10; ++f) frame("Dataref not found");
    LogWatch watch;
    step.stop();
    step.stop();
    EXPECT_EQ(watch.messages(), std::vector<std::string>{"[FATAL] 9 further failures of the step in (the loop) were "
                                                         "not logged, by reason: \"Dataref not found\" (9)"});
}

// Started again, the step says at once the count of the failures before,
// then logs a failure that goes on again and counts it apart.
TEST_F(EveryFrameStep, ARestartSaysTheCountAndLogsAFailureThatGoesOnAgain) {
    LogWatch before;
    for (int f = 0; f < kFramesAMinute; ++f) frame("Dataref not found");
    EXPECT_EQ(before.messages(), std::vector<std::string>{"[FATAL] Exception in(the loop) = Dataref not found"});

    LogWatch restart;
    step.restart();
    EXPECT_EQ(restart.messages(), std::vector<std::string>{"[FATAL] 3599 further failures of the step in (the loop) "
                                                           "were not logged, by reason: \"Dataref not found\" (3599)"});
    LogWatch after;
    for (int f = 0; f < 10; ++f) frame("Dataref not found");
    step.stop();
    EXPECT_EQ(after.messages(), (std::vector<std::string>{"[FATAL] Exception in(the loop) = Dataref not found",
                                                          "[FATAL] 9 further failures of the step in (the loop) were "
                                                          "not logged, by reason: \"Dataref not found\" (9)"}));
}

// A restart makes room at once, however many lines the minute had; a count
// line names a few reasons and adds up the failures of the others.
TEST_F(EveryFrameStep, ARestartLogsAtOnceAfterABusyMinute) {
    for (int f = 0; f < 10; ++f) frame("cause " + std::to_string(f));
    LogWatch after;
    step.restart();
    frame("cause 10");
    EXPECT_EQ(after.messages(),
              (std::vector<std::string>{"[FATAL] 7 further failures of the step in (the loop) were not logged, by "
                                        "reason: \"cause 3\" (1), \"cause 4\" (1), \"cause 5\" (1), other reasons (4)",
                                        "[FATAL] Exception in(the loop) = cause 10"}));
}
