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

// One row of the table: a body that returns 0.5 or throws, the failure line it is guarded with,
// and what each of the three guard calls must give and log.
struct Case {
    const char* what;
    std::function<float()> body;
    gw::FailureLine line;
    gw::Outcome outcome;
    float result;              // of guardedValue with -1 on failure
    const char* logged;        // the message after the level tag; nullptr: no line
};

}  // namespace

TEST(Guard, GivesTheResultOrTheFailureValueAndLogsWhatWasThrown) {
    // The FATAL level, a format that puts the place and then the exception's text into the line,
    // and a fixed text for other throws that names no place. The "%s %n" case shows the
    // exception's text is written as it stands, not read as a format.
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
    // Each case goes through guard, guardedValue and guarded, and each call gets its own LogWatch,
    // so a line logged by one call is never counted for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> expected =
            c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{};

        LogWatch outcome;
        // guard reports std::exception and any other thrown value as separate outcomes, and logs a
        // line for both.
        EXPECT_EQ(gw::guard("the place", c.body, c.line), c.outcome);
        EXPECT_EQ(outcome.messages(), expected);

        LogWatch value;
        // guardedValue gives the body's value (0.5 in the first case) or, when the body throws,
        // the fallback -1.
        EXPECT_EQ(gw::guardedValue(-1.0f, "the place", c.body, c.line), c.result);
        EXPECT_EQ(value.messages(), expected);

        LogWatch ran;
        // guarded takes a body without a result, so c.body is wrapped and its float is dropped. It
        // gives true only when the body completed.
        EXPECT_EQ(gw::guarded("the place", [&c] { c.body(); }, c.line), c.outcome == gw::Outcome::Completed);
        EXPECT_EQ(ran.messages(), expected);
    }
}
