// The guard around every callback and entry point: what the body gives or
// throws against the caller's result and the line in the log.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogWatch.h"
#include "core/Clock.h"
#include "core/Guard.h"

namespace {

struct Case {
    const char* what;
    std::function<float()> body;
    gw::FailureLine line;
    gw::Outcome outcome;
    float result;              // of guardedValue with -1 on failure
    const char* logged;        // the message after the level tag; nullptr: no line
};

// The messages logged since `watch` began, from the level tag on, line end removed.
std::vector<std::string> messages(const LogWatch& watch) {
    std::vector<std::string> result;
    for (const std::string& line : watch.lines()) {
        const std::size_t tag = line.find(" [");
        result.push_back(line.substr(tag + 1, line.size() - tag - 2));
    }
    return result;
}

}  // namespace

TEST(Guard, GivesTheResultOrTheFailureValueAndLogsWhatWasThrown) {
    const gw::FailureLine fatal{FATAL, "Exception in(%s) = %s", "Unknown error in Recorder"};
    const Case cases[] = {
        {"runs through", [] { return 0.5f; }, gw::kCallbackFailure, gw::Outcome::Completed, 0.5f, nullptr},
        {"a callback's exception", [] () -> float { throw std::runtime_error("boom"); },
         gw::kCallbackFailure, gw::Outcome::Exception, -1, "[ERROR] Exception in (the place) = boom"},
        {"a callback's other throw", [] () -> float { throw 42; }, gw::kCallbackFailure,
         gw::Outcome::OtherThrow, -1, "[ERROR] Exception in (the place) = unknown exception"},
        {"an entry point's exception", [] () -> float { throw std::out_of_range("index"); },
         gw::kEntryPointFailure, gw::Outcome::Exception, -1, "[ERROR] Exception in the place: index"},
        {"an entry point's other throw", [] () -> float { throw "text"; }, gw::kEntryPointFailure,
         gw::Outcome::OtherThrow, -1, "[ERROR] Unknown error in the place"},
        {"a line of its own level and texts", [] () -> float { throw std::runtime_error("%s %n"); }, fatal,
         gw::Outcome::Exception, -1, "[FATAL] Exception in(the place) = %s %n"},
        {"a line that leaves out the place", [] () -> float { throw 1.5; }, fatal, gw::Outcome::OtherThrow, -1,
         "[FATAL] Unknown error in Recorder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> expected =
            c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{};

        LogWatch outcome;
        EXPECT_EQ(gw::guard("the place", c.body, c.line), c.outcome);
        EXPECT_EQ(messages(outcome), expected);

        LogWatch value;
        EXPECT_EQ(gw::guardedValue(-1.0f, "the place", c.body, c.line), c.result);
        EXPECT_EQ(messages(value), expected);

        LogWatch ran;
        EXPECT_EQ(gw::guarded("the place", [&c] { c.body(); }, c.line), c.outcome == gw::Outcome::Completed);
        EXPECT_EQ(messages(ran), expected);
    }
}

namespace {

// The components' clock as the test sets it.
std::int64_t testUtc = 0;
std::int64_t testClock() { return testUtc; }

constexpr std::int64_t kSecond = 1'000'000;
// A frame at 60 frames a second, in microseconds.
constexpr std::int64_t kFrame = kSecond / 60;
constexpr int kFramesAMinute = 3600;

const gw::FailureLine kLoopLine{FATAL, "Exception in(%s) = %s", "Unknown error in Recorder"};

// A step run on frames of the test's clock.
class EveryFrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        testUtc = 1717225509LL * kSecond;
        gw::setUtcSource(&testClock);
    }
    void TearDown() override { gw::setUtcSource(nullptr); }

    // Runs one frame of the step, failing for `reason` (none: it runs through;
    // kOtherThrow: something that is no std::exception), then moves the clock on.
    gw::Outcome frame(const std::optional<std::string>& reason, std::int64_t length = kFrame) {
        const gw::Outcome outcome = step.guard("the loop", [&] {
            if (!reason) return;
            if (*reason == kOtherThrow) throw 7;
            throw std::runtime_error(*reason);
        }, kLoopLine);
        testUtc += length;
        return outcome;
    }

    static constexpr const char* kOtherThrow = "(no std::exception)";
    gw::EveryFrameGuard step;
};

// How many failures the count lines among `lines` say were not logged.
long long unloggedInCountLines(const std::vector<std::string>& lines) {
    static const std::regex count(R"(\[FATAL\] (\d+) further failures in \(the loop\) were not logged)");
    long long unlogged = 0;
    std::smatch match;
    for (const std::string& line : lines)
        if (std::regex_search(line, match, count)) unlogged += std::stoll(match[1]);
    return unlogged;
}

int failureLines(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& line : lines)
        n += line.find("[FATAL] Exception in(the loop) = ") != std::string::npos ||
             line.find("[FATAL] Unknown error in Recorder") != std::string::npos;
    return n;
}

}  // namespace

// A failure is logged when it begins and when its reason changes, never
// again while it persists; a run through ends it. The frames here lie half a
// minute apart: the share of lines a minute leaves each one its line. The
// failures in between are counted in a line before the next failure's.
TEST_F(EveryFrameStep, LogsAFailureOnceWhileItLasts) {
    struct Frame {
        std::optional<std::string> reason;  // none: runs through
        gw::Outcome outcome;
        std::vector<std::string> logged;
    };
    const std::string counted = "[FATAL] 2 further failures in (the loop) were not logged";
    const Frame frames[] = {
        {"Dataref not found", gw::Outcome::Exception, {"[FATAL] Exception in(the loop) = Dataref not found"}},
        {"Dataref not found", gw::Outcome::Exception, {}},
        {"Dataref not found", gw::Outcome::Exception, {}},
        {"bad_alloc", gw::Outcome::Exception, {counted, "[FATAL] Exception in(the loop) = bad_alloc"}},
        {kOtherThrow, gw::Outcome::OtherThrow, {"[FATAL] Unknown error in Recorder"}},
        {kOtherThrow, gw::Outcome::OtherThrow, {}},
        {std::nullopt, gw::Outcome::Completed, {}},
        {kOtherThrow, gw::Outcome::OtherThrow,
         {"[FATAL] 1 further failures in (the loop) were not logged", "[FATAL] Unknown error in Recorder"}},
        {"bad_alloc", gw::Outcome::Exception, {"[FATAL] Exception in(the loop) = bad_alloc"}},
        {std::nullopt, gw::Outcome::Completed, {}},
        {"bad_alloc", gw::Outcome::Exception, {"[FATAL] Exception in(the loop) = bad_alloc"}},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        LogWatch watch;
        EXPECT_EQ(frame(frames[i].reason, 30 * kSecond), frames[i].outcome);
        EXPECT_EQ(messages(watch), frames[i].logged);
    }
}

// However a step fails, frame after frame, its log stays a few lines a
// minute, and the lines account for every failure: each one is logged or
// counted in the line before the next failure's.
TEST_F(EveryFrameStep, LogsAFewLinesAMinuteWhateverThePattern) {
    struct Pattern {
        const char* what;
        std::function<std::optional<std::string>(int frame)> failure;  // none: the frame runs through
        int linesInTheFirstMinute;
    };
    const Pattern patterns[] = {
        {"one steady cause", [](int) { return std::string("Dataref not found"); }, 1},
        {"two causes alternating",
         [](int f) { return std::string(f % 2 ? "Dataref not found" : "Dataref not found: 'a/b'"); }, 3},
        {"a cause whose text carries a number",
         [](int f) { return "value " + std::to_string(f) + " out of range"; }, 3},
        {"a failure every other frame",
         [](int f) { return f % 2 ? std::nullopt : std::optional<std::string>("Dataref not found"); }, 3},
        {"an exception and something else thrown alternating",
         [](int f) { return std::string(f % 2 ? "bad_alloc" : kOtherThrow); }, 3},
    };
    constexpr int kMinutes = 10;
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.what);
        step = gw::EveryFrameGuard();
        LogWatch all;
        long long failures = 0;
        for (int minute = 0; minute < kMinutes; ++minute) {
            LogWatch thisMinute;
            for (int f = 0; f < kFramesAMinute; ++f) {
                const std::optional<std::string> reason = pattern.failure(minute * kFramesAMinute + f);
                failures += reason.has_value();
                frame(reason);
            }
            const std::size_t lines = thisMinute.lines().size();
            if (minute == 0) {
                EXPECT_EQ(lines, static_cast<std::size_t>(pattern.linesInTheFirstMinute)) << thisMinute.dump();
            }
            EXPECT_LE(lines, 6u) << "minute " << minute << "\n" << thisMinute.dump();
        }
        // A new failure after a quiet minute is logged, with the count before it.
        testUtc += 60 * kSecond;
        frame("the last one");
        ++failures;
        const std::vector<std::string> lines = all.lines();
        EXPECT_EQ(failureLines(lines) + unloggedInCountLines(lines), failures) << all.dump();
        EXPECT_NE(lines.back().find("[FATAL] Exception in(the loop) = the last one"), std::string::npos);
    }
}

// The step's component stopped and started again: a failure that goes on is
// logged again, after the count of those left unlogged.
TEST_F(EveryFrameStep, LogsAFailureThatGoesOnAgainAfterARestart) {
    LogWatch before;
    for (int f = 0; f < kFramesAMinute; ++f) frame("Dataref not found");
    EXPECT_EQ(messages(before), std::vector<std::string>{"[FATAL] Exception in(the loop) = Dataref not found"});

    step.restart();
    LogWatch after;
    for (int f = 0; f < kFramesAMinute; ++f) frame("Dataref not found");
    EXPECT_EQ(messages(after), (std::vector<std::string>{"[FATAL] 3599 further failures in (the loop) were not logged",
                                                         "[FATAL] Exception in(the loop) = Dataref not found"}));
}

// A restart makes room at once, however many lines the minute had.
TEST_F(EveryFrameStep, ARestartLogsAtOnceAfterABusyMinute) {
    for (int f = 0; f < 10; ++f) frame("cause " + std::to_string(f));
    LogWatch after;
    step.restart();
    frame("cause 10");
    EXPECT_EQ(messages(after), (std::vector<std::string>{"[FATAL] 7 further failures in (the loop) were not logged",
                                                         "[FATAL] Exception in(the loop) = cause 10"}));
}
