// The rollout's figures: centre-line and pitch maxima, remaining runway, roll
// distance and landing distance from 50 ft.
#include <algorithm>
#include <cmath>

#include "analysis/Tape.h"
#include "analysis/TapeSeries.h"
#include "core/Log.h"
#include "navdata/EarthNav.h"

namespace {
// Heights of 50 ft or less fail the check after the backward scan, so a sample exactly at this
// height does not count as above the obstacle.
constexpr double kObstacleFt = 50;
// The backward scan for the last sample above the obstacle stops here.
constexpr std::size_t kFirstObstacleSample = 2;
}  // namespace

// Needs an engaged rollout and at least one touchdown, since touchdowns.at(0) throws on an empty
// list. On any failed figure the rollout is reset and false returned; on success its pitch and
// centre-line maxima are raised from their earlier values and all five figures are written.
bool Tape::analyzeRollout(std::optional<Rollout>& rollout, std::vector<Touchdown> touchdowns, Rwy_struct runway) {
    using namespace gw::recorded;
    if (!rollout) {
        Log(ERROR, "Could not analyze rollout");
        return false;
    }
    const std::size_t first = touchdowns.at(0).timestamp.index;
    const std::size_t last = touchdowns.back().timestamp.index;
    const std::size_t end = rollout->end.index;
    // Used only in log lines; signed, so an end at or before the last touchdown gives a negative
    // count instead of wrapping, e.g. end 120 and last 100 give 19.
    const int size = static_cast<int>(end) - 1 - static_cast<int>(last);
    EarthNav* nav = EarthNav::Instance();
    const auto thresholdAt = [&](std::size_t i) { return nav->getRunway(samples.at(i), runway).threshold; };

    // The samples after the last touchdown, up to the one before the end's.
    double centerline = rollout->centerline_dist.max;
    double pitch = rollout->pitch.max;
    // Runs j from the last touchdown to end - 2. The centre-line distance is taken by magnitude on
    // every sample, while pitch counts only where the ground flag is not 0.
    for (std::size_t j = last; j + 2 <= end; ++j) {
        centerline = std::max(centerline, static_cast<double>(std::fabs(nav->getRunway(samples.at(j), runway).centerline)));
        if (valueAt(samples[j], kOnGround) == 0) continue;
        const double pitchHere = valueAt(samples[j], kPitchToGround);
        if (pitchHere > pitch) pitch = pitchHere;
    }
    // Still the sentinel when the starting maximum was unset and no sample raised it.
    if (gw::isNotComputed(centerline)) {
        Log(ERROR, "Could not calculate max centerline deviation!. (Rollout size %i)", size);
        rollout.reset();
        return false;
    }
    if (gw::isNotComputed(pitch)) {
        Log(ERROR, "Could not calculate max pitch during rollout. (Rollout size %i)", size);
        rollout.reset();
        return false;
    }

    const double thresholdAtEnd = thresholdAt(end - 1);
    const double remaining = runway.useable - thresholdAtEnd;
    if (gw::isNotComputed(remaining)) {
        Log(ERROR, "Could not calculate remaining runway. (Rollout size %i)", size);
        rollout.reset();
        return false;
    }
    // Roll distance is the gain in threshold distance from the first touchdown to the sample
    // before the rollout's end.
    const double rolled = thresholdAtEnd - thresholdAt(first);

    // The landing distance runs from the last sample above 50 ft before the
    // first touchdown.
    std::size_t above = first;
    // Example: 3 ft at the first touchdown, 49 ft one sample earlier and 52 ft two earlier stops
    // the scan on the 52 ft sample; reaching sample 2 while still low fails.
    double height = valueAt(samples.at(above), kAltitudeAglFt);
    while (above > kFirstObstacleSample && height < kObstacleFt) height = valueAt(samples.at(--above), kAltitudeAglFt);
    if (!(height > kObstacleFt)) {
        Log(ERROR, "Could not calculate landing distance above 50ft obstacle. (Max alt: %f)", height);
        rollout.reset();
        return false;
    }
    const double fromObstacle = thresholdAtEnd - thresholdAt(above);

    // Every figure is narrowed to float only when stored.
    rollout->pitch.max = static_cast<float>(pitch);
    rollout->centerline_dist.max = static_cast<float>(centerline);
    rollout->rwy_remaining = static_cast<float>(remaining);
    rollout->roll_dist = static_cast<float>(rolled);
    rollout->landing_dist50 = static_cast<float>(fromObstacle);
    return true;
}
