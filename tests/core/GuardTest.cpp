// The guard around every callback and entry point: what the body gives or
// throws against the caller's result and the line in the log.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogWatch.h"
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

// A step run every frame: a failure is logged when it begins and when its
// reason changes, never again while it persists; a run through ends it.
TEST(Guard, AnEveryFrameStepLogsAFailureOnceWhileItLasts) {
    const gw::FailureLine fatal{FATAL, "Exception in(%s) = %s", "Unknown error in Recorder"};
    const auto fails = [](const char* reason) {
        return [reason] { throw std::runtime_error(reason); };
    };
    const auto runs = [] {};
    const auto throwsOther = [] { throw 7; };
    struct Frame {
        std::function<void()> step;
        gw::Outcome outcome;
        const char* logged;  // nullptr: no line
    };
    const Frame frames[] = {
        {fails("Dataref not found"), gw::Outcome::Exception, "[FATAL] Exception in(the loop) = Dataref not found"},
        {fails("Dataref not found"), gw::Outcome::Exception, nullptr},
        {fails("Dataref not found"), gw::Outcome::Exception, nullptr},
        {fails("bad_alloc"), gw::Outcome::Exception, "[FATAL] Exception in(the loop) = bad_alloc"},
        {throwsOther, gw::Outcome::OtherThrow, "[FATAL] Unknown error in Recorder"},
        {throwsOther, gw::Outcome::OtherThrow, nullptr},
        {runs, gw::Outcome::Completed, nullptr},
        {throwsOther, gw::Outcome::OtherThrow, "[FATAL] Unknown error in Recorder"},
        {fails("bad_alloc"), gw::Outcome::Exception, "[FATAL] Exception in(the loop) = bad_alloc"},
        {runs, gw::Outcome::Completed, nullptr},
        {fails("bad_alloc"), gw::Outcome::Exception, "[FATAL] Exception in(the loop) = bad_alloc"},
    };
    gw::EveryFrameGuard step;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        LogWatch watch;
        EXPECT_EQ(step.guard("the loop", frames[i].step, fatal), frames[i].outcome);
        EXPECT_EQ(messages(watch), frames[i].logged ? std::vector<std::string>{frames[i].logged}
                                                    : std::vector<std::string>{});
    }
}
