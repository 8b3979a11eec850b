// Requirements judged over a recorded tape in the headless host: markers,
// windows, sample sources, tolerances and the group's deciding requirement.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LogWatch.h"
#include "TapeFixture.h"
#include "analysis/Recorder.h"
#include "analysis/Tape.h"
#include "core/GeneralConfig.h"
#include "core/HostDatarefs.h"
#include "core/RepeatableLine.h"
#include "rules/AircraftConfig.h"

namespace {

// The one dataref the tests drive. Each sample recorded by `record` carries it, and every case
// sets it to 50 (or another value) at chosen samples to make a condition false or true there.
const char* const kValue = "gw/test/value";

// Texts of one requirement. The member defaults let a case write only `{primary}`: begin #CH, end
// #TD-3000ms, secondary "1" at #TD_FIRST, tolerance 0 and type 2. With the fixture's markers this
// gives the window 6 to 16.
struct Texts {
    std::string primary;
    std::string begin = "#CH";
    std::string end = "#TD-3000ms";
    std::string secondary = "1";
    std::string secondaryMarker = "#TD_FIRST";
    int tolerance = 0;
    int type = 2;
};

// Copies each text into its condition. The description is derived as name + " described", which
// the tests compare against the result's description.
Requirement requirement(const std::string& name, const Texts& t) {
    Requirement r;
    r.setName(name);
    r.primaryCondition.setCondition(t.primary);
    r.beginConditionMarker.setCondition(t.begin);
    r.endConditionMarker.setCondition(t.end);
    r.secondaryCondition.setCondition(t.secondary);
    r.secondaryConditionMarker.setCondition(t.secondaryMarker);
    r.tolerance = t.tolerance;
    r.type = t.type;
    r.description = name + " described";
    return r;
}

// 40 samples a second apart. The approach crosses the check height at sample
// 5, the touchdowns are at 20 and 24, the rollout ends at 35: "#TD-3000ms"
// is 17 and "#TD+3000ms" 27. gw/test/value is 0 except where a test says.
class TapeRequirementsTest : public tapetest::RecordedSamplesTest {
protected:
    // Both floats are defined on the host at 0, but only kValue is passed to getAdditional on the
    // live source. The thread test depends on gw/test/unrecorded existing on the host while not
    // being found through a recorded sample.
    void SetUp() override {
        RecordedSamplesTest::SetUp();
        hostdata::defineFloat(kValue, 0);
        hostdata::defineFloat("gw/test/unrecorded", 0);
        samples->live.getAdditional(kValue, false);
    }

    // A fresh tape whose gw/test/value is `values` at those samples, and its
    // own index elsewhere when `indexes` is set.
    std::unique_ptr<Tape> record(const std::map<std::size_t, double>& values, bool indexes = false) {
        // Each call builds a new tape, so no case sees another case's values or analysis.
        auto tape = std::make_unique<Tape>();
        for (std::size_t i = 0; i < 40; ++i) {
            // For example, values {{10, 50}} without indexes gives 50 at sample 10 and 0
            // elsewhere; with indexes, sample 3 instead holds 3.0.
            const double value = values.count(i) ? values.at(i) : (indexes ? static_cast<double>(i) : 0.0);
            // The altitude is 1000 + i, so a failure logged at sample 13 reports 1013; the
            // tolerance test recomputes this. Each call steps the recorder by 1.0, giving samples
            // a second apart.
            tape->samples.push_back(samples->next(1.0, {{kValue, value},
                                                        {"kelvo/glideward/position/altitude_msl_ft", 1000.0 + i}}));
        }
        Approach approach;
        // The approach begin at sample 5 is the check height that #CH and begin conditions count
        // from.
        tape->setTimestamp(approach.begin, 5);
        tape->report.analysis.app = approach;
        // Touchdowns at 20 and 24, in that order, so #TD_FIRST and #TD_LAST refer to different
        // samples.
        for (std::size_t index : {20, 24}) {
            Touchdown touchdown;
            tape->setTimestamp(touchdown.timestamp, index);
            tape->report.analysis.touchdowns.push_back(touchdown);
        }
        Rollout rollout;
        // The rollout end at 35 is where #TAXI windows stop: they end at 34, the sample before it.
        tape->setTimestamp(rollout.end, 35);
        tape->report.analysis.rollout = rollout;
        return tape;
    }

};

// nullopt means the requirement did not apply, which is different from failing.
std::string resultText(const std::optional<bool>& result) {
    return result ? (*result ? "passed" : "failed") : "does not apply";
}

}  // namespace

// The window runs from the sample after the begin marker's to the one before
// the end marker's; at window sample i the condition reads sample i ("-"
// references) and sample i + 1 (plain and "+" references).
TEST_F(TapeRequirementsTest, TheWindowLiesBetweenTheMarkersAndReadsTheSampleAfterEach) {
    struct Case {
        const char* primary;
        std::size_t spikeAt;  // gw/test/value 50 there
        bool passes;
    };
    // With the window 6 to 16, a plain reference at window sample i reads sample i + 1. A spike at
    // 7 is therefore read at 6 and fails; a spike at 6 is never read. A "-" reference reads sample
    // i itself, so 6 and 16 fail while 5 and 17 lie outside the window.
    const Case cases[] = {
        {"$gw/test/value < 10", 6, true},    {"$gw/test/value < 10", 7, false},
        {"$gw/test/value < 10", 17, false},  {"$gw/test/value < 10", 18, true},
        {"$+gw/test/value < 10", 17, false}, {"$+gw/test/value < 10", 18, true},
        {"$-gw/test/value < 10", 5, true},   {"$-gw/test/value < 10", 6, false},
        {"$-gw/test/value < 10", 16, false}, {"$-gw/test/value < 10", 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + " with a spike at " + std::to_string(c.spikeAt));
        // A value of 50 makes "< 10" false at that single sample only.
        auto tape = record({{c.spikeAt, 50}});
        Requirement r = requirement("Calm", {c.primary});
        LogWatch log;
        const RequirementResult result = tape->analyzeRequirement(r);
        EXPECT_EQ(resultText(result.result), c.passes ? "passed" : "failed");
        EXPECT_TRUE(result.error.empty()) << result.error;
        // The window line reads 6 / 16 in every case: the spike changes the verdict, never the
        // markers.
        EXPECT_EQ(log.count("[DEBUG] Timestamps (Calm): 6 / 16"), 1) << log.dump();
    }
}

TEST_F(TapeRequirementsTest, MarkersChooseTheWindow) {
    struct Case {
        const char* what;
        Texts texts;
        std::map<std::size_t, double> values;
        const char* result;
        const char* line;  // logged, and the error text when it names the requirement
    };
    // In the first case the window is 25 to 26. A "-" reference reads only those two samples, so
    // the 5 at 24 is never seen. In the begin-condition case, the 9 at sample 3 comes before the
    // check height at 5 and is skipped; the first match is at 12, which opens the window at 13.
    const Case cases[] = {
        {"from the last touchdown to 3 s after it", {"$-gw/test/value == 0", "#TD_LAST", "#TD+3000ms"}, {{24, 5}},
         "passed", "[DEBUG] Timestamps (R): 25 / 26"},
        {"#INSTANT: the begin marker's sample alone", {"$-gw/test/value == 0", "#TD_FIRST", "#INSTANT"}, {{19, 5}},
         "passed", "[DEBUG] Timestamps (R): 20 / 20"},
        {"#INSTANT reads that sample", {"$-gw/test/value == 0", "#TD_FIRST", "#INSTANT"}, {{20, 5}}, "failed",
         "[INFO] Requirement 'R' not met at time: "},
        {"the rollout's end", {"$-gw/test/value == 0", "#TD_LAST", "#TAXI"}, {{34, 5}}, "failed",
         "[DEBUG] Timestamps (R): 25 / 34"},
        {"a begin condition: its first sample from the check height on", {"1", "$gw/test/value > 1", "#TAXI"},
         {{3, 9}, {12, 9}, {14, 9}}, "passed", "[DEBUG] Timestamps (R): 13 / 34"},
        {"an end condition met at the begin sample: one sample", {"1", "#TD_FIRST", "$gw/test/value > 1"},
         {{20, 9}}, "passed", "[DEBUG] Timestamps (R): 20 / 20"},
        {"markers next to each other", {"1", "#TD_FIRST", "$gw/test/value > 1"}, {{21, 9}}, "failed",
         "[ERROR] End marker smaller than begin marker: R"},
        {"an end before the begin", {"1", "#TD_LAST", "#TD_FIRST"}, {}, "failed",
         "[ERROR] End marker smaller than begin marker: R"},
        {"a begin condition never met", {"1", "$gw/test/value > 1", "#TAXI"}, {}, "failed",
         "[ERROR] No requirement marker (begin) found for: R"},
        {"a begin condition met only at the rollout's end", {"1", "$gw/test/value > 1", "#TAXI"}, {{35, 9}},
         "failed", "[ERROR] No requirement marker (begin) found for: R"},
        {"an end condition never met", {"1", "#CH", "$gw/test/value > 1"}, {}, "failed",
         "[ERROR] No requirement marker (end) found for: R"},
        {"a marker in lower case is a condition that never holds", {"1", "#td_first", "#TAXI"}, {}, "failed",
         "[ERROR] No requirement marker (begin) found for: R"},
    };
    // Every case gets a fresh tape and a fresh LogWatch, so each expected line must appear exactly
    // once per analysis.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tape = record(c.values);
        Requirement r = requirement("R", c.texts);
        LogWatch log;
        const RequirementResult result = tape->analyzeRequirement(r);
        EXPECT_EQ(resultText(result.result), c.result);
        EXPECT_EQ(log.count(c.line), 1) << log.dump();
        const std::string line = c.line;
        // This is a prefix test: an error line must match the result's error with the 8-character
        // "[ERROR] " tag removed. Every other case must leave the error empty.
        if (line.rfind("[ERROR] ", 0) == 0)
            EXPECT_EQ(result.error, line.substr(8));
        else
            EXPECT_EQ(result.error, "");
        // Name, type and description are copied into the result whatever the verdict, including on
        // marker errors. Type 2 is the Texts default.
        EXPECT_EQ(result.name, "R");
        EXPECT_EQ(result.type, 2);
        EXPECT_EQ(result.description, "R described");
    }
}

// Whether a requirement applies: its secondary condition at its secondary
// marker's sample, or at the first sample when the marker is a condition
// that is never met.
TEST_F(TapeRequirementsTest, TheSecondaryConditionDecidesWhetherARequirementApplies) {
    struct Case {
        const char* what;
        std::string secondary;
        std::string marker;
        std::map<std::size_t, double> values;
        const char* result;
    };
    // In the marker-condition case, the 9 at sample 3 comes before the check height and is
    // skipped, so the marker lands at 12, where the value is 7. In the never-met cases sample 0
    // decides: a 7 at 0 makes the requirement apply, while a 7 at 1 leaves sample 0 at 0, so it
    // does not apply.
    const Case cases[] = {
        {"always", "1", "#TD_FIRST", {}, "passed"},
        {"false at the marker", "$gw/test/value > 0", "#TD_FIRST", {{21, 1}}, "does not apply"},
        {"true at the marker", "$gw/test/value > 0", "#TD_FIRST", {{20, 1}}, "passed"},
        {"a marker condition's first sample from the check height on", "$gw/test/value == 7",
         "$gw/test/value > 5", {{3, 9}, {12, 7}, {13, 9}}, "passed"},
        {"a marker never met: the first sample", "$gw/test/value == 7", "$gw/test/value > 50", {{0, 7}}, "passed"},
        {"a marker never met, the first sample false", "$gw/test/value == 7", "$gw/test/value > 50", {{1, 7}},
         "does not apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tape = record(c.values);
        // The primary condition "1" always holds, so only the secondary condition decides between
        // passed and does not apply.
        Texts texts{"1"};
        texts.secondary = c.secondary;
        texts.secondaryMarker = c.marker;
        Requirement r = requirement("R", texts);
        const RequirementResult result = tape->analyzeRequirement(r);
        EXPECT_EQ(resultText(result.result), c.result);
        EXPECT_EQ(result.error, "");
    }

    // When the secondary condition does not parse, the result is "does not apply" with an error,
    // not "failed". The error text shows the reference already replaced by its value, 0.000000.
    auto tape = record({});
    Texts broken{"1"};
    broken.secondary = "$gw/test/value >";
    Requirement r = requirement("R", broken);
    LogWatch log;
    const RequirementResult result = tape->analyzeRequirement(r);
    EXPECT_EQ(resultText(result.result), "does not apply");
    EXPECT_EQ(result.error, "Error in secondary condition: Could not parse requirement(syntax) :0.000000 >");
    EXPECT_EQ(log.count("[ERROR] Error in secondary condition: Could not parse requirement(syntax) :0.000000 >"), 1);
}

// A false stretch starting at window sample s is forgiven up to and
// including the first sample at least the tolerance after s. The window is
// 6 to 16 and reads gw/test/value at the sample after each.
TEST_F(TapeRequirementsTest, ToleranceForgivesShortFalseStretches) {
    struct Case {
        int tolerance;
        std::size_t from, to;  // gw/test/value 50 on these samples
        std::optional<std::size_t> failsAt;
    };
    // Each spike at sample k is read at window sample k - 1. For tolerance 1000 with 10 to 12
    // false, the stretch starts at 9 and the first sample 1 s later is 10. It is forgiven through
    // 10, so the failure is at 11. With 3000 and 10 to 14, forgiveness runs through 12 and the
    // failure is at 13.
    const Case cases[] = {
        {0, 10, 10, 9},
        {3000, 10, 11, std::nullopt},  // false at 9 and 10
        {3000, 10, 13, std::nullopt},  // false from 9 to 12, the first sample 3 s after 9
        {3000, 10, 14, 13},
        {1000, 10, 12, 11},
        {3000, 8, 9, std::nullopt},   // two short stretches, each forgiven
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tolerance " + std::to_string(c.tolerance) + ", false from " + std::to_string(c.from) +
                     " to " + std::to_string(c.to));
        std::map<std::size_t, double> values;
        for (std::size_t i = c.from; i <= c.to; ++i) values[i] = 50;
        // The two-stretch case adds its second stretch, 12 to 13, here, since from/to covers only
        // one range. The window then reads false at 7–8 and 11–12, each stretch two samples long.
        if (c.from == 8) values.insert({{12, 50}, {13, 50}});
        auto tape = record(values);
        Texts texts{"$gw/test/value < 10"};
        texts.tolerance = c.tolerance;
        Requirement r = requirement("Steady", texts);
        LogWatch log;
        const RequirementResult result = tape->analyzeRequirement(r);
        if (!c.failsAt) {
            EXPECT_EQ(resultText(result.result), "passed");
            // At least one forgiveness line is expected, since the two-stretch case logs once per
            // stretch.
            EXPECT_GE(log.count("[DEBUG] Requirement 'Steady' not met for less than 3000ms"), 1) << log.dump();
            continue;
        }
        EXPECT_EQ(resultText(result.result), "failed");
        EXPECT_EQ(result.error, "");
        // The failure line names the failing sample's timestamp in ISO form and its altitude via
        // std::to_string, for example "1013.000000" for sample 13.
        const std::string time = boost::posix_time::to_iso_extended_string(tape->samples[*c.failsAt].getTimestamp());
        const std::string altitude = std::to_string(1000.0 + static_cast<double>(*c.failsAt));
        EXPECT_EQ(log.count("[INFO] Requirement 'Steady' not met at time: " + time + " ; alt: " + altitude +
                            " ft(msl)"),
                  1)
            << log.dump();
    }
}

TEST_F(TapeRequirementsTest, TheFirstRequirementThatFailsDecidesTheGroup) {
    // "Passes" always holds; "Fails" never holds and has type 1 so it can be told apart; "Broken"
    // does not parse; "Elsewhere" has the secondary condition "0", so it never applies.
    const Requirement passes = requirement("Passes", {"1"});
    Texts failingTexts{"0"};
    failingTexts.type = 1;
    const Requirement fails = requirement("Fails", failingTexts);
    const Requirement broken = requirement("Broken", {"1 +"});
    Texts notApplyingTexts{"0"};
    notApplyingTexts.secondary = "0";
    const Requirement doesNotApply = requirement("Elsewhere", notApplyingTexts);
    struct Case {
        const char* what;
        std::string groupName;
        std::vector<Requirement> requirements;
        const char* primary;
        const char* name;
        int type;
        const char* error;
        int evaluated;  // requirements, in order, until one decided
    };
    // A not-applying requirement does not stop the group, while a failure or a parse error does:
    // "evaluated" counts how far analysis got. A group that passes or does not apply takes the
    // group's name and type 0. A failing group takes the deciding requirement's name, type and
    // error.
    const Case cases[] = {
        {"the second fails", "Stable", {passes, fails, broken}, "failed", "Fails", 1, "", 2},
        {"all pass", "Stable", {passes, doesNotApply, passes}, "passed", "Stable", 0, "", 3},
        {"an unnamed group takes its first requirement's name", "", {passes, passes}, "passed", "Passes", 0, "", 2},
        {"none applies", "Stable", {doesNotApply}, "does not apply", "Stable", 0, "", 1},
        {"a syntax error", "Stable", {passes, broken, fails}, "failed", "Broken", 2,
         "Error in requirement primary condition: Could not parse requirement(syntax) :1 +", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tape = record({});
        // The group's list is replaced by assign, so the requirement given to the constructor is
        // not judged twice. Two requirements give two "Analyzing" lines.
        RequirementGroup group(c.requirements.front());
        group.requirements.assign(c.requirements.begin(), c.requirements.end());
        group.setGroupName(c.groupName);
        LogWatch log;
        const std::optional<RequirementGroupResult> result = tape->analyzeRequirementGroup(group);
        ASSERT_TRUE(result);
        EXPECT_EQ(resultText(result->primary), c.primary);
        EXPECT_EQ(result->name, c.name);
        EXPECT_EQ(result->type, c.type);
        EXPECT_EQ(result->error, c.error);
        // A description appears only when the group failed, and it is the deciding requirement's
        // description.
        EXPECT_EQ(result->description, std::string(c.primary) == "failed" ? std::string(c.name) + " described" : "");
        // The "Problem with requirement" line is expected only in the case where the group result
        // carries an error.
        EXPECT_EQ(log.count("[ERROR] Problem with requirement Broken"), std::string(c.error).empty() ? 0 : 1);
        EXPECT_EQ(log.count("[DEBUG] Analyzing requirement "), c.evaluated);
    }
}

// On the analysis thread a recorded sample answers only what it recorded,
// and the conditions keep their own sources, not the tape's samples, which
// may be gone long before the report.
TEST_F(TapeRequirementsTest, ConditionsReadOnlyRecordedValuesAndKeepTheirSources) {
    auto tape = record({});
    Requirement unrecorded = requirement("Unrecorded", {"$gw/test/unrecorded < 1"});
    RequirementResult result;
    // Run on its own thread, the condition asks the recorded sample for gw/test/unrecorded and
    // gets "Dataref not found". A primary-condition error yields "failed", not "does not apply".
    std::thread analysis([&] { result = tape->analyzeRequirement(unrecorded); });
    analysis.join();
    EXPECT_EQ(resultText(result.result), "failed");
    EXPECT_EQ(result.error, "Error in requirement primary condition: Error in requirement: Dataref not found");

    Requirement r = requirement("Live", {"$gw/test/value == 0"});
    EXPECT_EQ(resultText(tape->analyzeRequirement(r).result), "passed");
    // The host value becomes 3 and both live sources are refreshed after the tape was recorded
    // with 0. Evaluating the condition outside any tape then shows it reading the recorder's live
    // snapshot.
    hostdata::setValue(kValue, 3);
    samples->live.update();
    Recorder::Instance()->liveSnapshot.init({});
    Recorder::Instance()->liveSnapshot.getAdditional(kValue, false);
    Recorder::Instance()->liveSnapshot.update();
    const ConditionResult live = r.primaryCondition.isMet();
    EXPECT_FALSE(live.error);
    EXPECT_FALSE(live.met) << "reads the recorder's live snapshot, where the value is 3";
}

// Every landing's analysis judges every rule of the profile, and each kind of
// line about a rule comes at most 10 times a minute: the rules of a profile at
// a download's limits judged in one analysis log 10 lines of each kind, and
// the count of the others in one line once the minute is over.
TEST_F(TapeRequirementsTest, EachKindOfLineAboutARuleComesTenTimesAMinuteTheOthersCounted) {
    struct Kind {
        const char* what;
        Texts texts;
        const char* line;     // from the level tag on
        const char* counted;  // the subject of the count line
    };
    // Each Texts value triggers one kind of line. A primary condition that never holds gives "not
    // met"; the same condition with a 3000 ms tolerance forgives the two-sample stretch; "1 +"
    // makes a marker, secondary or primary fail to compile; begin "0" never holds.
    Texts notMet{"$gw/test/value < 10"};
    Texts forgiven{"$gw/test/value < 10"};
    forgiven.tolerance = 3000;
    Texts badBegin{"1"};
    badBegin.begin = "1 +";
    Texts badEnd{"1"};
    badEnd.end = "1 +";
    Texts neverBegins{"1"};
    neverBegins.begin = "0";
    Texts badSecondary{"1"};
    badSecondary.secondary = "1 +";
    const Kind kinds[] = {
        {"every rule", {"1"}, "[DEBUG] Analyzing requirement R", "[DEBUG] Analyzing requirement"},
        {"a rule's window", {"1"}, "[DEBUG] Timestamps (R)", "[DEBUG] Timestamps"},
        {"a rule not met", notMet, "[INFO] Requirement 'R' not met at time", "[INFO] Requirement not met"},
        {"a rule forgiven", forgiven, "[DEBUG] Requirement 'R' not met for less than 3000ms",
         "[DEBUG] Requirement not met for less than its tolerance"},
        {"a begin marker that does not compile", badBegin, "[ERROR] Invalid beginConditionMarkerMarker in Requirement(R)",
         "[ERROR] Invalid beginConditionMarkerMarker"},
        {"an end marker that does not compile", badEnd, "[ERROR] Invalid endConditionMarker in Requirement(R)",
         "[ERROR] Invalid endConditionMarker"},
        {"a begin marker that never holds", neverBegins, "[ERROR] No requirement marker (begin) found for: R",
         "[ERROR] Requirement markers not found or out of order"},
        {"a secondary condition that does not compile", badSecondary, "[ERROR] Error in secondary condition: ",
         "[ERROR] Error in secondary condition"},
        {"a primary condition that does not compile", {"1 +"}, "[ERROR] Error in requirement primary condition: ",
         "[ERROR] Error in requirement primary condition"},
        {"a group whose rule fails to be judged", {"1 +"}, "[ERROR] Problem with requirement R",
         "[ERROR] Problem with requirement"},
    };
    // Judging the same one-rule group 100 times must log exactly 10 lines of its kind. The
    // remaining 90 appear only in the count line.
    constexpr int kRules = 100;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // The spikes at 10 and 11 are read at window samples 9 and 10. This is a two-second false
        // stretch: it fails outright at tolerance 0 and is forgiven at 3000 ms.
        auto tape = record({{10, 50}, {11, 50}});
        RequirementGroup group(requirement("R", kind.texts));
        // A new span starts before each kind, so lines logged for earlier kinds do not use up this
        // kind's ten.
        gw::RepeatableLine::sayCountsAndBeginAnew();
        LogWatch log;
        for (int i = 0; i < kRules; ++i) tape->analyzeRequirementGroup(group);
        EXPECT_EQ(log.count(kind.line), 10) << log.dump();
        // Moving the host past 61 seconds closes the minute. sayCountsOfPastSpans then logs one
        // line of the form "subject: 90 further lines not logged".
        hostdata::host().runFor(61.0);
        gw::RepeatableLine::sayCountsOfPastSpans();
        EXPECT_EQ(log.count(std::string(kind.counted) + ": " + std::to_string(kRules - 10) + " further lines not logged"),
                  1)
            << log.dump();
    }
}
