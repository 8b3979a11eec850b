// The recording of one flight segment and the analysis that turns it into a
// landing report. The recorder appends samples on the simulator thread; once
// locked, the tape belongs to its analysis thread, which shares it with the
// recorder's list so that the recorder may let go of it meanwhile.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Report.h"
#include "analysis/RequirementGroupResult.h"
#include "analysis/RequirementResult.h"
#include "core/AllDref.h"
#include "navdata/NavRecords.h"
#include "rules/Requirement.h"
#include "rules/RequirementGroup.h"

class Tape : public std::enable_shared_from_this<Tape> {
public:
    // Seconds of simulator running time a recording covers at most.
    static constexpr double kWindowSeconds = 400.0;

    // The analysis copy of `recording`, made once when the analysis starts; a
    // sample's position here is the index a Timestamp stores.
    std::vector<AllDref> samples;
    // The report being built.
    Report report;
    // The samples the recorder appended, oldest first.
    std::deque<AllDref> recording;
    // The general settings the hand-over follows, taken when the recording
    // ends: the analysis thread does not read the settings object, which the
    // simulator thread writes.
    struct HandOverSettings {
        bool reportAutoSave = true;
        bool anonymousUsageData = true;
    } handOver;

    // ---- simulator thread ----

    // Appends the sample and keeps the last 400 s of simulator running time;
    // a running time that went backwards empties the recording.
    void add(AllDref sample);
    bool isLocked() const { return locked; }
    // Ends the recording: locks the tape, copies what the analysis needs from
    // other components into the report and starts the analysis thread. A
    // second call only logs.
    void finish();

    // ---- analysis thread ----

    // The analysis of the locked recording; hands a finished report over.
    void analyse();
    // Saves and lists a finished report, then files its uploads: to the
    // product's server when anonymous usage data is allowed, to the virtual
    // airline's when the report is complete and no go-around, each only while
    // that source is online. Always true.
    bool postProcessReport(Report& finished);

    // Index `index` and its sample's time stamp; throws std::out_of_range
    // outside the samples.
    void setTimestamp(Timestamp& timestamp, std::size_t index);
    // The sample reached by moving `milliseconds` along the samples from
    // `index` (see gw::moveAlong); `index` itself when it lies outside them.
    std::size_t moveTape(int milliseconds, std::size_t index);
    // The sample a requirement marker stands for ("#CH", "#TD-3000ms",
    // "#TD_FIRST", "#TD_LAST", "#TD+3000ms", "#TAXI"; exact text), or none.
    // "#CH" without an approach and "#TAXI" without a rollout throw
    // std::bad_optional_access.
    std::optional<std::size_t> StringToTimestamp(const std::string& marker);

    // ---- the analysis steps, in the order analyse runs them ----

    // Touchdowns, the approach's window and check height, the rollout's end;
    // false when no touchdown was found.
    bool findTimestamps();
    // The approach's navaids and check height; false when the built-in
    // default check height was used.
    bool findApproachType(Approach& approach);
    // The landing runway and its airport; false when none was found.
    bool findRunway();
    void analyzeApproach(Approach& approach);
    // The extreme of a dataref over samples first..last that was held for
    // `holdMs`, else the plain extreme, else the sentinel.
    double filterExtreme(const std::string& dataref, std::size_t first, std::size_t last, bool seekMinimum,
                         int holdMs);
    void analyzeTouchdown(Touchdown& touchdown);
    // Empties `rollout` when its figures cannot be measured.
    bool analyzeRollout(std::optional<Rollout>& rollout, std::vector<Touchdown> touchdowns, Rwy_struct runway);
    RequirementResult analyzeRequirement(Requirement& requirement);
    std::optional<RequirementGroupResult> analyzeRequirementGroup(RequirementGroup& group);

private:
    // Set once the recording has ended: no more samples, one analysis.
    bool locked = false;
};
