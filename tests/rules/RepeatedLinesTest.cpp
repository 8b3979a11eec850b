// The lines a profile's rules repeat at every reading, every monitor pass and
// every landing's analysis, each kind in a table with what provokes it: a few
// lines of each kind a minute of the components' clock, and every line not
// logged counted in one line of its kind.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "LogWatch.h"
#include "core/AllDref.h"
#include "core/HostDatarefs.h"
#include "core/RepeatableLine.h"
#include "rules/ConditionCheck.h"
#include "rules/Requirement.h"
#include "support/ComponentState.h"

namespace {

class RepeatedLines : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineFloatArray("test/array", {1.5f, 2.5f, 3.5f});
        gw::RepeatableLine::sayCountsAndBeginAnew();
    }
    void TearDown() override { gwtest::resetComponents(); }

    AllDref sample;
};

// One kind of line: what provokes one line of it, what the line starts with
// (from its level tag on), the subject of its count line and its bound.
struct Kind {
    const char* what;
    std::function<void(AllDref&)> provoke;
    const char* line;
    const char* counted;
    unsigned long long perMinute;
};

// A condition read from a profile: evaluated once.
void evaluate(AllDref& sample, const char* text, const nlohmann::ordered_json* tree = nullptr) {
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    if (tree) condition.setAnalysisTree(*tree);
    condition.setCondition(text);
}

std::string longPath() {
    std::string path = "$analysis";
    for (int i = 0; i < 298; ++i) path += ".a";
    return path + " > 0";
}

const nlohmann::ordered_json kTree = nlohmann::ordered_json::parse(R"({"app": {"height": 500}})");

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"a condition that does not compile", [](AllDref& s) { evaluate(s, "1 +"); },
         "[ERROR] Could not parse requirement(syntax) :1 +", "[ERROR] Could not parse requirement(syntax)", 10},
        {"a dataref that is not published", [](AllDref& s) { evaluate(s, "$never/flag_1 == 1"); },
         "[ERROR] Error in requirement: Dataref not found", "[ERROR] Error in requirement", 10},
        {"an error while evaluating", [](AllDref& s) { evaluate(s, "$test/array#7 > 1"); },
         "[ERROR] Error in requirement: Element 7 of test/array", "[ERROR] Error in requirement", 10},
        {"an unknown shortcut", [](AllDref& s) { evaluate(s, "$.never > 0"); },
         "[ERROR] Could not find shortcut: never", "[ERROR] Could not find shortcut", 10},
        {"a value the report lacks", [](AllDref& s) { evaluate(s, "$analysis.app.speed > 0", &kTree); },
         "[DEBUG] Could not find value 'analysis.app.speed' in report.", "[DEBUG] Could not find value in report", 10},
        {"an analysis path of 298 segments", [](AllDref& s) { evaluate(s, longPath().c_str(), &kTree); },
         "[FATAL] ", "[FATAL] Analysis path of 298 segments or more", 10},
        {"a rule read from a record that is no rule",
         [](AllDref&) { Requirement().from_json(nlohmann::ordered_json::parse(R"({"name": 5})"), false); },
         "[ERROR] JSON exception in (", "[ERROR] JSON exception in a reader", 10},
        {"a rule of an unknown type named",
         [](AllDref&) {
             Requirement rule;
             rule.type = 7;
             rule.getCurrentTypeName();
         },
         "[ERROR] Requirement type 7 does not exist. (names)", "[ERROR] Requirement type does not exist (names)", 10},
        {"a rule of an unknown type coloured", [](AllDref&) { requirementTypeColor(7); },
         "[ERROR] Requirement type 7 does not exist. (color)", "[ERROR] Requirement type does not exist (color)", 10},
    };
    return table;
}

bool beginsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The lines of the kind and the further lines its count lines say.
struct Tally {
    unsigned long long logged = 0;
    unsigned long long counted = 0;
    unsigned long long countLines = 0;
};

Tally tally(const LogWatch& watch, const Kind& kind) {
    Tally t;
    const std::regex countLine(R"(^(.*): (\d+) further lines not logged$)");
    std::smatch m;
    for (const std::string& message : watch.messages()) {
        if (std::regex_match(message, m, countLine)) {
            if (m[1] == kind.counted) {
                t.counted += std::stoull(m[2]);
                ++t.countLines;
            }
        } else if (beginsWith(message, kind.line)) {
            ++t.logged;
        }
    }
    return t;
}

}  // namespace

// A burst: a profile at the download's limits read at once.
TEST_F(RepeatedLines, ABurstLogsTheBoundAndCountsTheRestOnceTheMinuteIsOver) {
    constexpr unsigned long long kBurst = 300;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        gw::RepeatableLine::sayCountsAndBeginAnew();
        LogWatch watch;
        for (unsigned long long i = 0; i < kBurst; ++i) kind.provoke(sample);
        Tally t = tally(watch, kind);
        EXPECT_EQ(t.logged, kind.perMinute);
        EXPECT_EQ(t.counted, 0u);

        // The main loop's call each second says the count once the minute is over.
        hostdata::host().runFor(59.0);
        gw::RepeatableLine::sayCountsOfPastSpans();
        EXPECT_EQ(tally(watch, kind).countLines, 0u);
        hostdata::host().runFor(1.5);
        gw::RepeatableLine::sayCountsOfPastSpans();
        t = tally(watch, kind);
        EXPECT_EQ(t.countLines, 1u);
        EXPECT_EQ(t.logged + t.counted, kBurst);
    }
}

// A monitor pass twice a second for ten minutes: a few lines of each kind a
// minute, and every failure logged or counted.
TEST_F(RepeatedLines, TwoASecondForTenMinutesLogAFewLinesAMinuteAndCountTheRest) {
    constexpr int kPasses = 2 * 600;
    hostdata::host().setFrameDuration(0.5);  // a frame a pass
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        gw::RepeatableLine::sayCountsAndBeginAnew();
        LogWatch watch;
        for (int pass = 0; pass < kPasses; ++pass) {
            kind.provoke(sample);
            hostdata::host().runFor(0.5);
            if (pass % 2 == 1) gw::RepeatableLine::sayCountsOfPastSpans();
        }
        gw::RepeatableLine::sayCountsAndBeginAnew();  // the plug-in's disable
        const Tally t = tally(watch, kind);
        EXPECT_LE(t.logged, kind.perMinute * 10);
        EXPECT_GE(t.logged, kind.perMinute * 9);
        EXPECT_LE(t.countLines, 11u);
        EXPECT_EQ(t.logged + t.counted, static_cast<unsigned long long>(kPasses));
    }
}

// A line a LogHold keeps (the debug window's, written once per condition)
// is the hold's: it is neither refused nor counted.
TEST_F(RepeatedLines, ALineHeldIsTheHoldersToBound) {
    const Kind& syntax = kinds()[0];
    LogWatch watch;
    for (int i = 0; i < 20; ++i) syntax.provoke(sample);
    {
        LogHold hold;
        syntax.provoke(sample);
        EXPECT_EQ(hold.release().size(), 1u);
    }
    gw::RepeatableLine::sayCountsAndBeginAnew();
    const Tally t = tally(watch, syntax);
    EXPECT_EQ(t.logged, 10u);
    EXPECT_EQ(t.counted, 10u);
}
