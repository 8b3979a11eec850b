// The aircraft profile's requirements judged over the tape. Conditions are
// evaluated on the tape's samples and keep their own sources afterwards: the
// report that holds them outlives the samples.
#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "analysis/Tape.h"
#include "analysis/TapeSeries.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"

namespace {
// The end marker that makes the window the begin marker's sample alone.
constexpr const char* kInstant = "#INSTANT";

// Every landing's analysis judges every requirement of the profile: each
// kind of line about a requirement comes a few times a minute, the others
// counted.
using gw::RepeatableLine;
RepeatableLine analyzingLines{10, RepeatableLine::kMinute, DEBUG, "Analyzing requirement"};
RepeatableLine invalidEndMarkerLines{10, RepeatableLine::kMinute, ERROR, "Invalid endConditionMarker"};
RepeatableLine invalidBeginMarkerLines{10, RepeatableLine::kMinute, ERROR, "Invalid beginConditionMarkerMarker"};
RepeatableLine markerLines{10, RepeatableLine::kMinute, ERROR, "Requirement markers not found or out of order"};
RepeatableLine secondaryErrorLines{10, RepeatableLine::kMinute, ERROR, "Error in secondary condition"};
RepeatableLine timestampLines{10, RepeatableLine::kMinute, DEBUG, "Timestamps"};
RepeatableLine primaryErrorLines{10, RepeatableLine::kMinute, ERROR, "Error in requirement primary condition"};
RepeatableLine forgivenLines{10, RepeatableLine::kMinute, DEBUG, "Requirement not met for less than its tolerance"};
RepeatableLine notMetLines{10, RepeatableLine::kMinute, INFO, "Requirement not met"};
RepeatableLine problemLines{10, RepeatableLine::kMinute, ERROR, "Problem with requirement"};

// The first sample from `from` up to, not including, `until` at which the
// marker condition is met; none when it never is or cannot be evaluated.
std::optional<std::size_t> firstMet(std::vector<AllDref>& samples, ConditionCheck& marker, std::size_t from,
                                    std::size_t until, bool endMarker, const std::string& name) {
    for (std::size_t k = from; k < until; ++k) {
        const ConditionResult result = marker.isMetOn(samples.at(k));
        if (result.error) {
            if (endMarker) {
                if (invalidEndMarkerLines.allow())
                    Log(ERROR, "Invalid endConditionMarker in Requirement(%s): %s", name.c_str(),
                        result.error->c_str());
            } else if (invalidBeginMarkerLines.allow()) {
                Log(ERROR, "Invalid beginConditionMarkerMarker in Requirement(%s): %s", name.c_str(),
                    result.error->c_str());
            }
            return std::nullopt;
        }
        if (result.met) return k;
    }
    return std::nullopt;
}

// A failed requirement whose reason is `message` with its name.
RequirementResult failedWith(RequirementResult result, const std::string& message) {
    if (markerLines.allow()) Log(ERROR, "%s%s", message.c_str(), result.name.c_str());
    result.result = false;
    result.error = message + result.name;
    return result;
}
}  // namespace

RequirementResult Tape::analyzeRequirement(Requirement& requirement) {
    RequirementResult result;
    result.name = requirement.getName();
    result.description = requirement.description;
    result.type = requirement.type;
    const std::string& name = result.name;
    if (analyzingLines.allow()) Log(DEBUG, "Analyzing requirement %s", name.c_str());
    const std::size_t approachBegin = report.analysis.app.value().begin.index;
    const std::size_t rolloutEnd = report.analysis.rollout.value().end.index;
    const auto markerSample = [&](ConditionCheck& marker, std::size_t from, bool endMarker) {
        if (const auto index = StringToTimestamp(marker.getCondition())) return index;
        return firstMet(samples, marker, from, rolloutEnd, endMarker, name);
    };

    // Whether the requirement applies: its secondary condition at the sample
    // its secondary marker stands for (the first sample when none does).
    const std::size_t secondarySample =
        markerSample(requirement.secondaryConditionMarker, approachBegin, false).value_or(0);
    const ConditionResult applies = requirement.secondaryCondition.isMetOn(samples.at(secondarySample));
    if (applies.error) {
        if (secondaryErrorLines.allow()) Log(ERROR, "Error in secondary condition: %s", applies.error->c_str());
        result.error = "Error in secondary condition: " + *applies.error;
        return result;
    }
    if (!applies.met) return result;
    result.result = false;

    const std::optional<std::size_t> begin = markerSample(requirement.beginConditionMarker, approachBegin, false);
    if (!begin) return failedWith(result, "No requirement marker (begin) found for: ");
    std::size_t first = *begin;
    std::size_t last = *begin;
    if (requirement.endConditionMarker.getCondition() != kInstant) {
        const std::optional<std::size_t> end = markerSample(requirement.endConditionMarker, *begin, true);
        if (!end) return failedWith(result, "No requirement marker (end) found for: ");
        // Between the markers, their own samples excluded; one sample when they coincide.
        if (*end != *begin) {
            if (*end < *begin + 2) return failedWith(result, "End marker smaller than begin marker: ");
            first = *begin + 1;
            last = *end - 1;
        }
    }
    if (timestampLines.allow())
        Log(DEBUG, "Timestamps (%s): %d / %d", name.c_str(), static_cast<int>(first), static_cast<int>(last));

    // A false stretch is forgiven up to and including the first sample at
    // least the tolerance after its start; a true sample ends it.
    std::optional<std::size_t> forgivenUntil;
    for (std::size_t i = first; i <= last; ++i) {
        AllDref& next = samples.at(std::min(i + 1, samples.size() - 1));
        const ConditionResult holds = requirement.primaryCondition.isMetOn(samples.at(i), next, next);
        if (holds.error) {
            if (primaryErrorLines.allow())
                Log(ERROR, "Error in requirement primary condition: %s", holds.error->c_str());
            result.error = "Error in requirement primary condition: " + *holds.error;
            return result;
        }
        if (holds.met) {
            if (forgivenUntil && forgivenLines.allow())
                Log(DEBUG, "Requirement '%s' not met for less than %dms", name.c_str(), requirement.tolerance);
            forgivenUntil.reset();
            continue;
        }
        if (!forgivenUntil && requirement.tolerance != 0) forgivenUntil = moveTape(requirement.tolerance, i);
        if (!forgivenUntil || i > *forgivenUntil) {
            const std::string time = boost::posix_time::to_iso_extended_string(samples[i].getTimestamp());
            if (notMetLines.allow())
                Log(INFO, "Requirement '%s' not met at time: %s ; alt: %f ft(msl)", name.c_str(), time.c_str(),
                    gw::recorded::valueAt(samples[i], gw::recorded::kAltitudeMslFt));
            return result;
        }
    }
    result.result = true;
    return result;
}

std::optional<RequirementGroupResult> Tape::analyzeRequirementGroup(RequirementGroup& group) {
    bool applied = false;
    for (Requirement& requirement : group.requirements) {
        const RequirementResult outcome = analyzeRequirement(requirement);
        if (!outcome.error.empty()) {
            if (problemLines.allow()) Log(ERROR, "Problem with requirement %s", outcome.name.c_str());
            return RequirementGroupResult(outcome);
        }
        if (outcome.result == false) return RequirementGroupResult(outcome);
        applied = applied || outcome.result == true;
    }
    RequirementGroupResult result;
    result.primary = applied ? std::optional<bool>(true) : std::nullopt;
    if (const std::string name = group.getGroupOrReqName(); !name.empty()) result.name = name;
    return result;
}
