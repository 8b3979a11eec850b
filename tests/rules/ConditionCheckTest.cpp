// Conditions of the rule language: reference rewriting, evaluation, errors and
// the evaluation state, against snapshots of host datarefs.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AllDref.h"
#include "core/Clock.h"
#include "core/HostDatarefs.h"
#include "core/RepeatableLine.h"
#include "rules/ConditionCheck.h"
#include "rules/ExpressionEvaluator.h"

namespace {
using json = nlohmann::ordered_json;

const json kAnalysis = json::parse(R"({
    "app": {"checkHeight": {"name": "VISUAL", "height": 500}},
    "touchdown_combined": {"elevation": 1400.0, "fpm_agl": -180},
    "rollout": {"go_around": false, "pitch": {"max": null}},
    "apt": {"id": "EDDF", "rwys": null},
    "rwy": {"name": "27"},
    "loop": "$analysis.loop",
    "growing": "$analysis.growing + $analysis.growing",
    "quote": "it's"
})");

class ConditionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostdata::reset();
        hostdata::defineFloat("sim/flightmodel/position/y_agl", 120.5f);
        hostdata::defineFloat("sim/flightmodel/position/indicated_airspeed", 150.0f);
        hostdata::defineFloat("kelvo/glideward/position/altitude_msl_ft", 1500.0f);
        hostdata::defineFloatArray("test/array", {1.5f, 2.5f, 3.5f});
        hostdata::defineBytes("test/text", "ABCD");
        hostdata::defineInt("test/int", 3);
        hostdata::defineFloat("test/a+1", 7.0f);
    }

    AllDref sample;  // learns the names the conditions ask for
};

struct Case {
    const char* text;
    bool withTree;
    bool met;
    std::optional<std::string> error;  // the result's error text, if any
    bool liveCapable;                  // after the evaluation, from a condition that was
                                       // live capable before
};

const Case kCases[] = {
    // Texts that are not evaluated.
    {"", false, false, std::nullopt, true},
    {"#TAXI", false, false, std::nullopt, true},
    {"#CH", false, false, std::nullopt, true},
    {"#anything > 1", false, false, std::nullopt, true},
    // Plain expressions.
    {"1", false, true, std::nullopt, true},
    {"0", false, false, std::nullopt, true},
    {"0/0", false, true, std::nullopt, true},  // NaN counts as met
    {"'abc' == 'abc' and max(1, 2) == 2", false, true, std::nullopt, true},
    {"if (1 > 0, 5, 6) == 5", false, true, std::nullopt, true},
    {"~{1; 0}", false, false, std::nullopt, true},
    // Dataref references.
    {"$sim/flightmodel/position/y_agl > 50 and $sim/flightmodel/position/indicated_airspeed < 180",
     false, true, std::nullopt, true},
    {"$sim/flightmodel/position/y_agl == 120.5", false, true, std::nullopt, true},
    {"$sim/flightmodel/position/y_agl + 1 > 0", false, true, std::nullopt, true},
    {"$sim/flightmodel/position/y_agl+1 > 0", false, false, "Error in requirement: Dataref not found",
     true},
    {"$test/a+1 == 7", false, true, std::nullopt, true},
    {"$test/int == 3", false, true, std::nullopt, true},
    {"$test/array == 1.5 and $test/array#0 == 1.5 and $test/array#2 == 3.5", false, true,
     std::nullopt, true},
    {"$test/array#+1 == 2.5", false, true, std::nullopt, true},
    {"$test/array#3 > 0", false, false,
     "Error in requirement: Element 3 of test/array is not held (3 values)", true},
    {"$test/array#-1 > 0", false, false,
     "Error in requirement: Element -1 of test/array is not held (3 values)", true},
    {"$test/text == -1", false, true, std::nullopt, true},
    {"$(1) > 0", false, false, "Error in requirement: empty dataref name", true},
    {"$ > 1", false, false, "Error in requirement: empty dataref name", true},
    {"1 < $", false, false, "Error in requirement: empty dataref name", true},
    {"$#3 > 1", false, false, "Error in requirement: empty dataref name", true},
    // Empty only once the sample prefix is off: the sample is asked for "".
    {"$-#3 > 1", false, false, "Error in requirement: Dataref not found", true},
    {"$- > 1", false, false, "Error in requirement: Dataref not found", true},
    {"1 < $+", false, false, "Error in requirement: Dataref not found", true},
    {"$test/array#x > 1", false, false, "Error in requirement: stoi", true},
    {"$test/array# > 1", false, false, "Error in requirement: stoi", true},
    {"$test/array#99999999999 > 1", false, false, "Error in requirement: stoi", true},
    {"$sim/nothing > 1", false, false, "Error in requirement: Dataref not found", true},
    // Shortcuts.
    {"$.vis_app", false, false, std::nullopt, false},
    {"$.not_vis_app", false, true, std::nullopt, false},
    {"$.vis_app", true, true, std::nullopt, false},
    {"$.not_vis_app", true, false, std::nullopt, false},
    {"$.ft_ARTE > 50", true, true, std::nullopt, false},  // 1500 - 1400.0
    {"$.ft_ARTE > 150", true, false, std::nullopt, false},
    {"$.ft_ARTE == 1500", false, true, std::nullopt, false},
    {"$.visual", false, false, "Could not find shortcut: visual", true},
    {"$.VIS_APP", false, false, "Could not find shortcut: VIS_APP", true},
    // Analysis references.
    {"$analysis == 0", false, true, std::nullopt, false},
    {"$analysis.touchdown_combined.elevation == 0", false, true, std::nullopt, false},
    {"$analysis.touchdown_combined.elevation == 1400", true, true, std::nullopt, false},
    {"$analysis.touchdown_combined.fpm_agl == -180", true, true, std::nullopt, false},
    {"$analysis.nothing.touchdown_combined.elevation == 1400", true, true, std::nullopt, false},
    {"'$analysis.app.checkHeight.name' == 'VISUAL'", true, true, std::nullopt, false},
    {"$analysis.rollout.go_around == 0 and $analysis.rollout.pitch.max == 0", true, true,
     std::nullopt, false},
    {"$analysis.app.checkHeight == 0", true, true, std::nullopt, false},  // an object reads 0
    {"$analysis.a.b == 0", true, true, std::nullopt, false},
    {"$analysis.", true, false, std::nullopt, false},  // empty path: no value, 0
    {"$analysis > 0", true, false, "Error in requirement: ", true},  // prefix: library's text
    {"'$analysis.quote' == 'x'", true, false, "Could not parse requirement(syntax) :'it's' == 'x'",
     true},
    // A letter past the end of a runway's name does not compile; one within it does.
    {"'$analysis.rwy.name'[2:2] == 'L'", true, false, "Could not parse requirement(syntax) :'27'[2:2] == 'L'",
     true},
    {"'$analysis.rwy.name'[1:1] == '7'", true, true, std::nullopt, false},
    // Texts that do not compile, loops and assignments among them.
    {"(1 > 2", false, false, "Could not parse requirement(syntax) :(1 > 2", true},
    {"while (1) { 1 }", false, false, "Could not parse requirement(syntax) :while (1) { 1 }", true},
    {"for (var i := 0; i < 3; i += 1) { 1 }", false, false,
     "Could not parse requirement(syntax) :for (var i := 0; i < 3; i += 1) { 1 }", true},
    {"repeat 1 until (1)", false, false, "Could not parse requirement(syntax) :repeat 1 until (1)",
     true},
    {"var x := 1; x := 2; x == 2", false, false,
     "Could not parse requirement(syntax) :var x := 1; x := 2; x == 2", true},
    {"var v[100000000]; 1", false, false, "Could not parse requirement(syntax) :var v[100000000]; 1",
     true},
    {"sim/flightmodel/position/y_agl > 50", false, false,
     "Could not parse requirement(syntax) :sim/flightmodel/position/y_agl > 50", true},
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

TEST_F(ConditionCheckTest, EvaluatesTheTable) {
    for (const Case& c : kCases) {
        ConditionCheck condition;
        condition.setDrefSource(&sample);
        if (c.withTree) condition.setAnalysisTree(kAnalysis);
        condition.setCondition("1");  // live capable before
        condition.setCondition(c.text);
        const ConditionResult result = condition.isMet();
        EXPECT_EQ(result.met, c.met) << c.text;
        if (c.error) {
            EXPECT_TRUE(result.error && startsWith(*result.error, *c.error))
                << c.text << " gave " << result.error.value_or("no error");
            if (*c.error != "Error in requirement: ") {
                EXPECT_EQ(result.error.value_or(""), *c.error) << c.text;
            }
        } else {
            EXPECT_FALSE(result.error) << c.text << " gave " << *result.error;
        }
        EXPECT_EQ(condition.isLiveCapable(), c.liveCapable) << c.text;
        EXPECT_EQ(condition.getCondition(), c.text);
    }
}

// A condition prepared, as a reader off the simulator thread prepares it,
// reads no dataref and logs nothing; its first evaluation then gives what
// setCondition gives (result, log lines, state, names learnt by its sample)
// and compiles nothing, the text's compilation having been made ahead.
TEST_F(ConditionCheckTest, APreparedConditionEvaluatesAsSetConditionDoesWithoutCompiling) {
    const auto messages = [](const LogWatch& watch) {
        std::vector<std::string> texts;  // without the time of day
        for (const std::string& line : watch.lines()) texts.push_back(line.substr(line.find(" Glideward ")));
        return texts;
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        AllDref setSample, preparedSample;
        ConditionCheck set, prepared;
        set.setDrefSource(&setSample);
        prepared.setDrefSource(&preparedSample);
        for (ConditionCheck* condition : {&set, &prepared}) {
            if (c.withTree) condition->setAnalysisTree(kAnalysis);
            condition->setCondition("1");  // live capable before
        }
        const LogWatch setLog;
        const bool setEvaluates = set.setCondition(c.text);
        const std::vector<std::string> setLines = messages(setLog);

        LogWatch prepareLog;
        prepared.prepareCondition(c.text);
        EXPECT_TRUE(prepareLog.lines().empty()) << prepareLog.dump();
        EXPECT_TRUE(preparedSample.heldNames().empty());
        EXPECT_EQ(prepared.getCondition(), c.text);

        const std::size_t compiledBefore = gw::compilationsOnThisThread();
        LogWatch evaluateLog;
        const ConditionResult result = prepared.isMet();
        EXPECT_EQ(!result.error, setEvaluates);
        EXPECT_EQ(result.met, c.met);
        EXPECT_EQ(messages(evaluateLog), setLines);
        EXPECT_EQ(prepared.isLiveCapable(), set.isLiveCapable());
        EXPECT_EQ(preparedSample.heldNames(), setSample.heldNames());
        // An analysis tree belongs to a landing's evaluation: such a condition is not prepared.
        if (!c.withTree) {
            EXPECT_EQ(gw::compilationsOnThisThread(), compiledBefore);
        }
    }
}

// Every failure is logged with the same text as the result, as plain text.
TEST_F(ConditionCheckTest, LogsEachFailureLiterally) {
    struct Row {
        const char* text;
        const char* line;
    };
    const Row rows[] = {
        {"(100 % 3 > 2 %s%n", "[ERROR] Could not parse requirement(syntax) :(100 % 3 > 2 %s%n\n"},
        {"$.vis%s", "[ERROR] Could not find shortcut: vis%s\n"},
        {"$test/array#7", "[ERROR] Error in requirement: Element 7 of test/array is not held (3 values)\n"},
    };
    for (const Row& row : rows) {
        ConditionCheck condition;
        condition.setDrefSource(&sample);
        LogWatch watch;
        EXPECT_FALSE(condition.setCondition(row.text));
        ASSERT_EQ(watch.lines().size(), 1u) << row.text;
        const std::string line = watch.lines()[0];
        EXPECT_EQ(line.substr(line.size() - std::string(row.line).size()), row.line);
    }

    ConditionCheck condition;
    condition.setAnalysisTree(kAnalysis);
    LogWatch watch;
    EXPECT_TRUE(condition.setCondition("$analysis.a.b == 0"));
    EXPECT_EQ(watch.count("[DEBUG] Could not find value 'analysis.a.b' in report."), 1);
}

TEST_F(ConditionCheckTest, SetConditionReportsWhetherTheTextEvaluates) {
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    EXPECT_TRUE(condition.setCondition(""));
    EXPECT_TRUE(condition.setCondition("#TD_FIRST"));
    EXPECT_TRUE(condition.setCondition("1 > 2"));
    EXPECT_TRUE(condition.setCondition("$sim/flightmodel/position/y_agl > 0"));
    EXPECT_FALSE(condition.setCondition("1 >"));
    EXPECT_EQ(condition.getCondition(), "1 >") << "stored whatever the evaluation gives";
}

// Only an evaluation that compiles changes the state: false ones stamp the
// second, and live capability describes the last text that compiled.
TEST_F(ConditionCheckTest, EvaluationState) {
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    EXPECT_FALSE(condition.isLiveCapable());
    condition.lastFalse = gw::UtcTime{};

    condition.setCondition("1");
    EXPECT_TRUE(condition.isLiveCapable());
    EXPECT_EQ(condition.lastFalse, gw::UtcTime{}) << "met: no stamp";

    const auto before = std::chrono::floor<std::chrono::seconds>(gw::utcNow());
    condition.setCondition("0");
    const auto after = std::chrono::floor<std::chrono::seconds>(gw::utcNow());
    EXPECT_GE(condition.lastFalse, before);
    EXPECT_LE(condition.lastFalse, after);
    EXPECT_EQ(condition.lastFalse, std::chrono::floor<std::chrono::seconds>(condition.lastFalse));

    condition.lastFalse = gw::UtcTime{};
    for (const char* unchanged : {"$.visual", "(0", "#TAXI", "", "$nothing == 0"}) {
        condition.setCondition(unchanged);
        EXPECT_TRUE(condition.isLiveCapable()) << unchanged;
        EXPECT_EQ(condition.lastFalse, gw::UtcTime{}) << unchanged;
    }
    condition.setCondition("$analysis == 1");
    EXPECT_FALSE(condition.isLiveCapable());
    EXPECT_NE(condition.lastFalse, gw::UtcTime{});
    condition.setCondition("$.visual");
    EXPECT_FALSE(condition.isLiveCapable()) << "an error keeps the last value";
}

TEST_F(ConditionCheckTest, SamplePrefixesChooseTheSource) {
    AllDref previous, current, next;
    for (auto [snapshot, value] : {std::pair{&previous, 100.0f}, {&current, 110.0f}, {&next, 120.0f}}) {
        hostdata::setValue("sim/flightmodel/position/y_agl", value);
        snapshot->getAdditional("sim/flightmodel/position/y_agl", false);
    }
    ConditionCheck condition;
    condition.setDrefSource(&previous, &current, &next);
    const char* text =
        "$-sim/flightmodel/position/y_agl == 100 and $sim/flightmodel/position/y_agl == 110 "
        "and $+sim/flightmodel/position/y_agl == 120";
    EXPECT_TRUE(condition.setCondition(text));
    EXPECT_TRUE(condition.isMet().met);

    condition.setDrefSource(&current);  // one sample for all three
    EXPECT_FALSE(condition.isMet().met);
    condition.setCondition("$-sim/flightmodel/position/y_agl == 110 and $+sim/flightmodel/position/y_agl == 110");
    EXPECT_TRUE(condition.isMet().met);
}

// An evaluation against one sample leaves the condition's own sources as they were.
TEST_F(ConditionCheckTest, EvaluatingOnASampleKeepsTheSources) {
    AllDref previous, current, next, other;
    for (auto [snapshot, value] :
         {std::pair{&previous, 100.0f}, {&current, 110.0f}, {&next, 120.0f}, {&other, 130.0f}}) {
        hostdata::setValue("sim/flightmodel/position/y_agl", value);
        snapshot->getAdditional("sim/flightmodel/position/y_agl", false);
    }
    ConditionCheck condition;
    condition.setDrefSource(&previous, &current, &next);
    condition.setCondition("$-sim/flightmodel/position/y_agl + $sim/flightmodel/position/y_agl + "
                           "$+sim/flightmodel/position/y_agl == 330");
    EXPECT_TRUE(condition.isMet().met);
    EXPECT_FALSE(condition.isMetOn(other).met);
    condition.setCondition("$-sim/flightmodel/position/y_agl + $sim/flightmodel/position/y_agl + "
                           "$+sim/flightmodel/position/y_agl == 390");
    EXPECT_TRUE(condition.isMetOn(other).met);
    EXPECT_FALSE(condition.isMet().met) << "back on its own three samples";
}

// Copies carry the text, the sources, the tree and the state.
TEST_F(ConditionCheckTest, CopiesCarryEverything) {
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    condition.setAnalysisTree(kAnalysis);
    condition.setCondition("$.vis_app and $sim/flightmodel/position/y_agl > 100");
    ConditionCheck copy(condition);
    EXPECT_TRUE(copy.isMet().met);
    EXPECT_FALSE(copy.isLiveCapable());
    condition.clearAnalysisTree();
    EXPECT_FALSE(condition.isMet().met);
    EXPECT_TRUE(copy.isMet().met) << "the copy keeps its tree";
}

// Texts whose rewriting would not end, or could not cut a reference, end with
// an error.
TEST_F(ConditionCheckTest, RewritingAlwaysEnds) {
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    condition.setAnalysisTree(kAnalysis);
    for (const char* text : {"$analysis.loop == 1", "$analysis.growing > 0"}) {
        condition.setCondition(text);
        const auto error = condition.isMet().error;
        EXPECT_EQ(error.value_or(""), "Error in requirement: more than 1000 references to rewrite")
            << text;
    }

    const std::string reference = "$sim/flightmodel/position/y_agl > 0";
    condition.setCondition(std::string(10000, ' ') + reference);
    EXPECT_EQ(condition.isMet().error.value_or(""),
              "Error in requirement: reference at position 10000, beyond the first 10000 characters");
    condition.setCondition(std::string(9999, ' ') + reference);  // cut before its first character
    EXPECT_EQ(condition.isMet().error.value_or(""), "Error in requirement: empty dataref name");
    condition.setCondition(std::string(9998, ' ') + reference);  // cut after one character
    EXPECT_EQ(condition.isMet().error.value_or(""), "Error in requirement: Dataref not found");
    condition.setCondition(std::string(9000, ' ') + reference);
    EXPECT_TRUE(condition.isMet().met);
}

// A text value of a downloaded profile or report may be huge: the rewritten
// text is cut off at 64 KiB instead of growing with every reference.
TEST_F(ConditionCheckTest, TheRewrittenTextIsLimitedInLength) {
    json tree = kAnalysis;
    tree["long"] = std::string(60000, 'x');
    tree["huge"] = std::string(100000, 'x');
    // A value whose first word is a reference to another long value.
    tree["lead"] = "$analysis.half " + std::string(40000, 'x');
    tree["half"] = std::string(40000, 'x');
    ConditionCheck condition;
    condition.setDrefSource(&sample);
    condition.setAnalysisTree(tree);

    condition.setCondition("'$analysis.long' == 'x'");
    ConditionResult result = condition.isMet();
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_FALSE(result.met);

    const char* const tooLong = "Error in requirement: rewritten text of more than 65536 characters";
    for (const char* text : {"'$analysis.huge' == 'x'", "'$analysis.lead' == 'x'"}) {
        condition.setCondition(text);
        LogWatch watch;
        result = condition.isMet();
        EXPECT_EQ(result.error.value_or(""), tooLong) << text;
        EXPECT_FALSE(result.met);
        EXPECT_EQ(watch.count(std::string("[ERROR] ") + tooLong), 1) << text;
    }
}

// Walking an analysis path logs an empty FATAL line for each pass from the
// 297th on (a pass per "." of the path) and stops after 301 passes.
TEST_F(ConditionCheckTest, AVeryLongAnalysisPathLogsFatalLinesFromPass297On) {
    json tree = {{"v", 7}};
    for (int i = 0; i < 305; ++i) tree = json{{"a", tree}};  // "a" 305 levels deep, then "v"
    struct Row {
        int levels;  // the path is "a." this many times, then "v": one pass per "a"
        int fatalLines;
        bool found;
    };
    for (const Row& row : {Row{296, 0, true}, Row{297, 1, true}, Row{300, 4, true},
                           Row{301, 5, true}, Row{302, 5, false}}) {
        // Each row a reading of its own: the rows together log more of these
        // lines than a minute allows (RepeatedLinesTest).
        gw::RepeatableLine::sayCountsAndBeginAnew();
        json branch = tree;
        for (int i = 0; i < 305 - row.levels; ++i) branch = json(branch["a"]);  // "v" lies row.levels deep
        ConditionCheck condition;
        condition.setDrefSource(&sample);
        condition.setAnalysisTree(branch);
        std::string path;
        for (int i = 0; i < row.levels; ++i) path += "a.";
        condition.setCondition("$analysis." + path + "v == 7");
        LogWatch watch;
        const ConditionResult result = condition.isMet();
        EXPECT_FALSE(result.error) << row.levels;
        EXPECT_EQ(result.met, row.found) << row.levels;
        EXPECT_EQ(watch.count("[FATAL] \n"), row.fatalLines) << row.levels;
        EXPECT_EQ(watch.count("Could not find value"), row.found ? 0 : 1) << row.levels;
    }
}

TEST_F(ConditionCheckTest, DefaultSourcesAreTheLiveSnapshot) {
    ConditionCheck condition;
    EXPECT_TRUE(condition.setCondition("$test/int == 3"));  // added to the live snapshot
    EXPECT_TRUE(condition.isMet().met);
    ConditionCheck fromText("$test/int == 3");
    EXPECT_TRUE(fromText.isMet().met);
}

// A condition evaluated again and again (an analysis does so at every sample)
// reads each sample anew, follows a new analysis tree or text, logs a missing
// analysis value every time, and meets the rewriting's limits wherever longer
// values push a reference past them.
TEST_F(ConditionCheckTest, RepeatedEvaluationsFollowTheirSamplesTreeAndText) {
    const char* const kHeight = "sim/flightmodel/position/y_agl";
    hostdata::defineFloat("test/big", 1.0f);
    const auto sampleWith = [](const char* name, float value) {
        hostdata::setValue(name, value);
        AllDref taken;
        taken.getAdditional(name, false);
        taken.getAdditional("sim/flightmodel/position/y_agl", false);
        return taken;
    };
    AllDref low = sampleWith(kHeight, 40.0f);
    AllDref high = sampleWith(kHeight, 60.0f);

    ConditionCheck condition;
    condition.setAnalysisTree(kAnalysis);
    condition.setCondition("$sim/flightmodel/position/y_agl > 50 and '$analysis.app.checkHeight.name' == 'VISUAL'");
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(condition.isMetOn(low).met);
        EXPECT_TRUE(condition.isMetOn(high).met);
    }
    json ils = kAnalysis;
    ils["app"]["checkHeight"]["name"] = "ILS";
    condition.setAnalysisTree(ils);
    EXPECT_FALSE(condition.isMetOn(high).met);
    condition.setCondition("$sim/flightmodel/position/y_agl < 50");
    EXPECT_TRUE(condition.isMetOn(low).met);
    EXPECT_FALSE(condition.isMetOn(high).met);

    condition.setCondition("$analysis.a.b == 0 and $sim/flightmodel/position/y_agl > 0");
    {
        LogWatch watch;
        for (int round = 0; round < 3; ++round) EXPECT_TRUE(condition.isMetOn(high).met);
        EXPECT_EQ(watch.count("[DEBUG] Could not find value 'analysis.a.b' in report."), 3);
    }

    // The second reference stands at 9965 after "1.000000" (and ends before
    // 10000), at 10003 after the 46 characters of the largest float.
    AllDref small = sampleWith("test/big", 1.0f);
    AllDref large = sampleWith("test/big", 3.40282347e38f);
    condition.setCondition("$test/big > 0 and '" + std::string(9935, 'x') + "' == 'x' or $" + kHeight + " > 0");
    EXPECT_TRUE(condition.isMetOn(small).met);
    EXPECT_EQ(condition.isMetOn(large).error.value_or(""),
              "Error in requirement: reference at position 10003, beyond the first 10000 characters");
    EXPECT_TRUE(condition.isMetOn(small).met);
}

// Where the expression library turns numbers into integers (string range
// bounds, a text's length, the functions that cut numbers), a condition reads
// as the library reads it, set or prepared: nothing it reads is refused, and a
// value beyond the integers gives the function's true value or an error.
TEST_F(ConditionCheckTest, NumbersTurnedIntoIntegersReadAsTheLibraryReadsThem) {
    enum Outcome { kMet, kNotMet, kNotCompiled, kPastTheEnd };
    const struct {
        const char* text;
        Outcome outcome;
    } rows[] = {
        {"'27R'[0:'27R'[] - 2] == '27'", kMet},
        {"'abc'[0:'xy'[] - 1] == 'ab'", kMet},
        {"'abc'[('xy'[]) - 2:1] == 'ab'", kMet},
        {"(2)[1e20] > 1", kMet},
        {"(1 + 1)[1e19] > 1", kMet},
        {"'abc'[0:(1)[1]] == 'ab'", kMet},
        {"(2)[3] == 6", kMet},
        {"{'abc'}[1e58] == 'a'", kNotCompiled},
        {"1 + {'abc'}[1e58] == 'a'", kNotCompiled},
        {"{'abc'}[0/0] == 'a'", kNotCompiled},
        {"{'abc'}[1/0] == 'a'", kNotCompiled},
        {"switch { default: 'abc'; }[1e58] == 'a'", kNotCompiled},
        {"if (1) 'abc'; else 'xyz';[1e58] == 'a'", kNotCompiled},
        {"('ab' + 'c')[0:1e7] == 'abc'", kPastTheEnd},
        {"('abc')[1e58:2] == 'bc'", kNotCompiled},
        {"'abc'[1/0:2] == 'c'", kNotCompiled},
        {"trunc(1e20) == 1e20", kMet},
        {"frac(1e20) == 0", kMet},
        {"trunc(0/0) < 0", kNotMet},
        {"roundn(1.25, 1e10) == 1.25", kMet},
        {"shl(1, 1e20) > 1e300 and shr(1, 1e20) == 0", kMet},
        {"trunc($sim/flightmodel/position/y_agl * 1e20) > 1e21", kMet},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::optional<std::string> error;
        if (row.outcome == kNotCompiled) error = std::string("Could not parse requirement(syntax) :") + row.text;
        if (row.outcome == kPastTheEnd) error = "Error in requirement: range error: (r1 < 0) || (r1 > size)";
        ConditionCheck set, prepared;
        set.setDrefSource(&sample);
        prepared.setDrefSource(&sample);
        EXPECT_EQ(set.setCondition(row.text), !error);
        prepared.prepareCondition(row.text);
        for (ConditionCheck* condition : {&set, &prepared}) {
            const ConditionResult result = condition->isMet();
            EXPECT_EQ(result.met, row.outcome == kMet);
            EXPECT_EQ(result.error, error);
        }
    }
}
