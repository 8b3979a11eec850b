// The touchdowns of a landing, the approach's window and check height, and
// the end of the rollout, found on the tape's samples.
#include <exception>

#include "analysis/Tape.h"
#include "analysis/TapeScans.h"
#include "analysis/TapeSeries.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "navdata/EarthNav.h"

namespace {
// Every landing's analysis tries each check height of the profile.
gw::RepeatableLine checkHeightErrorLines{10, gw::RepeatableLine::kMinute, ERROR, "Error in check height condition"};
// Fewer samples cannot hold a landing.
constexpr std::size_t kFewestSamples = 11;
// The scans back from the touchdown stop here.
constexpr std::size_t kFirstGateSample = 6;
constexpr double kApproachEndFt = 150;

// The latest sample from `from` back to the gate's first sample that is at
// least `heightFt` high; none (0) when the aircraft was never that high.
std::size_t lastAtOrAbove(std::vector<AllDref>& samples, std::size_t from, double heightFt) {
    for (std::size_t j = from; j >= kFirstGateSample; --j)
        if (gw::recorded::valueAt(samples.at(j), gw::recorded::kAltitudeMslFt) >= heightFt) return j;
    return 0;
}
}  // namespace

bool Tape::findTimestamps() {
    using namespace gw::recorded;
    try {
        if (samples.size() < kFewestSamples) {
            Log(ERROR, "Recording too short(%zu)", samples.size());
            return false;
        }
        Analysis& analysis = report.analysis;
        const std::vector<double> onGround = series(samples, kOnGround, 0, samples.size() - 1);
        for (std::size_t index : gw::findTouchdowns(onGround, timesOf(samples))) {
            Touchdown touchdown;
            setTimestamp(touchdown.timestamp, index);
            analysis.touchdowns.push_back(touchdown);
        }
        if (analysis.touchdowns.empty()) {
            Log(ERROR, "No touchdowns point found during landing report.analysis...thats strange...");
            return false;
        }
        const std::size_t first = analysis.touchdowns.front().timestamp.index;
        const std::size_t last = analysis.touchdowns.back().timestamp.index;

        const double touchdownElevation = valueAt(samples.at(first), kAltitudeMslFt);
        Approach approach;
        if (const std::size_t end = lastAtOrAbove(samples, first, touchdownElevation + kApproachEndFt))
            setTimestamp(approach.end, end);
        findApproachType(approach);
        const int checkHeight = approach.checkHeight.getHeight();
        if (const std::size_t begin = lastAtOrAbove(samples, first, checkHeight + touchdownElevation)) {
            setTimestamp(approach.begin, begin);
            analysis.app = approach;
        }

        // From the end back to the last touchdown: the first sample airborne
        // (a go-around) or faster than taxi speed ends the rollout.
        // Added in double, exact for every int (a profile's taxi speed is read
        // unbounded), then rounded to float once as the sum of ints would be.
        const float taxiLimit = static_cast<float>(static_cast<double>(analysis.aircraft.taxiSpeed) + 1);
        for (std::size_t i = samples.size() - 1; i > last; --i) {
            const double groundspeed = valueAt(samples[i], kGroundspeedKn);
            const bool airborne = onGround[i] == 0;
            if (airborne || groundspeed > taxiLimit) {
                Rollout rollout;
                rollout.go_around = airborne;
                setTimestamp(rollout.end, i);
                analysis.rollout = rollout;
                break;
            }
        }
        if (!analysis.rollout) Log(ERROR, "Could not find end of rollout");
        return true;
    } catch (const std::exception& e) {
        Log(ERROR, "%s", e.what());
        return false;
    }
}

bool Tape::findApproachType(Approach& approach) {
    AllDref atApproachEnd = samples.at(approach.end.index);
    EarthNav* nav = EarthNav::Instance();
    approach.nav = nav->getRecordedApproach(atApproachEnd, nav->getNearbyNav());

    auto& checkHeights = report.analysis.aircraft.checkHeights;
    for (CheckHeight& checkHeight : checkHeights) {
        if (!checkHeight.manualPreselect) continue;
        Log(INFO, "Using check height = %s (%dft) (manually selected)", checkHeight.getName().c_str(),
            checkHeight.getHeight());
        approach.checkHeight = checkHeight;
        return true;
    }

    AllDref& beforeTouchdown = samples.at(moveTape(-2000, report.analysis.touchdowns.at(0).timestamp.index));
    for (CheckHeight& checkHeight : checkHeights) {
        const ConditionResult result = checkHeight.primaryCondition.isMetOn(beforeTouchdown);
        if (result.error) {
            if (checkHeightErrorLines.allow())
                Log(ERROR, "Error in check height condition (%s): %s", checkHeight.getName().c_str(),
                    result.error->c_str());
            continue;
        }
        if (!result.met) continue;
        Log(INFO, "Using check height = %s (%dft)", checkHeight.getName().c_str(), checkHeight.getHeight());
        approach.checkHeight = checkHeight;
        return true;
    }

    approach.checkHeight = CheckHeight("Default", 1000, "1", "Default");
    Log(ERROR, "No matching check height found. Using %dft as default", approach.checkHeight.getHeight());
    return false;
}
