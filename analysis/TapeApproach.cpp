// The approach's figures: threshold crossing, held sink-rate and airspeed
// extremes, greatest localizer and glideslope deviations.
#include <cmath>

#include "analysis/Tape.h"
#include "analysis/TapeScans.h"
#include "analysis/TapeSeries.h"
#include "core/Log.h"
#include "navdata/EarthNav.h"

namespace {
// Only a sample this near the threshold, along the runway, is its crossing.
constexpr double kCrossingReachM = 999;
// How long an extreme must have lasted to count.
constexpr int kHoldMs = 2000;
}  // namespace

void Tape::analyzeApproach(Approach& approach) {
    using namespace gw::recorded;
    const std::size_t begin = approach.begin.index;
    const std::size_t end = approach.end.index;
    const std::size_t touchdown = report.analysis.touchdowns.at(0).timestamp.index;
    EarthNav* nav = EarthNav::Instance();

    // Starting at the reach means only samples nearer than 999 m to the threshold qualify, and
    // each nearer one replaces the crossing figures, so the nearest sample's figures remain.
    // Example: distances 500, 120 and 300 m keep the 120 m sample's height and elevation.
    double nearest = kCrossingReachM;
    for (std::size_t i = begin; i < touchdown; ++i) {
        const double distance = std::fabs(nav->getRunway(samples.at(i), report.analysis.rwy).threshold);
        // The negated test lets equal distances keep the earlier sample, and it skips a NaN
        // distance.
        if (!(distance < nearest)) continue;
        const double agl = valueAt(samples[i], kAltitudeAglFt);
        approach.crossing_height = static_cast<float>(agl);
        // The ground elevation below the sample: MSL altitude minus the height above ground.
        approach.elevation = static_cast<float>(valueAt(samples[i], kAltitudeMslFt) - agl);
        nearest = distance;
    }
    if (gw::isNotComputed(approach.crossing_height)) Log(ERROR, "Could not find threshold crossing height");
    if (gw::isNotComputed(approach.elevation)) Log(ERROR, "Could not find threshold elevation");

    // sinkrate.max takes the held minimum of vertical speed and sinkrate.min the held maximum; the
    // max stops at the first touchdown, while the min runs to the approach's end.
    approach.sinkrate.max = static_cast<float>(filterExtreme(kVerticalSpeedFpm, begin, touchdown, true, kHoldMs));
    if (gw::isNotComputed(approach.sinkrate.max)) Log(ERROR, "Could not calculate max sinkrate");
    approach.sinkrate.min = static_cast<float>(filterExtreme(kVerticalSpeedFpm, begin, end, false, kHoldMs));
    if (gw::isNotComputed(approach.sinkrate.min)) Log(ERROR, "Could not calculate min sinkrate");

    // The deviations honour a profile that replaces the NAV1 datarefs.
    for (std::size_t j = begin; j < end; ++j) {
        // Absolute values make a deviation either side count alike; a NaN compares false and never
        // raises the maximum.
        const double glideslope = std::fabs(valueAt(samples.at(j), kGlideslopeDots, true));
        if (glideslope > approach.gs_dev.max) approach.gs_dev.max = static_cast<float>(glideslope);
        const double localizer = std::fabs(valueAt(samples[j], kLocalizerDots, true));
        if (localizer > approach.loc_dev.max) approach.loc_dev.max = static_cast<float>(localizer);
    }
    if (gw::isNotComputed(approach.gs_dev.max)) Log(ERROR, "Could not calculate max gs deviation");
    if (gw::isNotComputed(approach.loc_dev.max)) Log(ERROR, "Could not calculate max loc deviation");

    // Mirrored like the sink rate: kias.min is sought with seekMinimum over the whole window, and
    // kias.max without it only until the touchdown.
    approach.kias.min = static_cast<float>(filterExtreme(kIndicatedAirspeed, begin, end, true, kHoldMs));
    approach.kias.max = static_cast<float>(filterExtreme(kIndicatedAirspeed, begin, touchdown, false, kHoldMs));
    if (gw::isNotComputed(approach.kias.max)) Log(ERROR, "Could not calculate max kias");
    if (gw::isNotComputed(approach.kias.min)) Log(ERROR, "Could not calculate min kias");
}

// Collects the dataref's values over samples first..last with gw::recorded::series and hands them,
// with every sample's time, to gw::heldExtreme.
double Tape::filterExtreme(const std::string& dataref, std::size_t first, std::size_t last, bool seekMinimum,
                           int holdMs) {
    const std::vector<double> values = gw::recorded::series(samples, dataref, first, last);
    return gw::heldExtreme(values, gw::recorded::timesOf(samples), first, last, seekMinimum, holdMs, dataref);
}
