// One touchdown's figures: position on the runway, attitude, wind and speed
// at contact, peak G load and sink rate after it.
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "analysis/Tape.h"
#include "analysis/TapeSeries.h"
#include "core/Log.h"
#include "navdata/EarthNav.h"

namespace {
// The peaks are taken over this time after the contact, and the first sample past it.
const boost::posix_time::time_duration kPeakWindow = boost::posix_time::milliseconds(1500);
}  // namespace

void Tape::analyzeTouchdown(Touchdown& touchdown) {
    using namespace gw::recorded;
    const std::size_t contact = touchdown.timestamp.index;
    const RunwayPosition position = EarthNav::Instance()->getRunway(samples.at(contact), report.analysis.rwy);
    touchdown.centerline_dist = position.centerline;
    touchdown.threshold_dist = position.threshold;

    // Attitude, wind and speed as they were just before the wheels touched.
    AllDref& before = samples.at(contact - 1);
    touchdown.bank = static_cast<float>(valueAt(before, kBank));
    touchdown.wind_dir = static_cast<float>(valueAt(before, kWindDirection));
    touchdown.wind_kn = static_cast<float>(valueAt(before, kWindSpeedKn));
    touchdown.pitch_gnd = static_cast<float>(valueAt(before, kPitchToGround));
    touchdown.crab = static_cast<float>(valueAt(before, kSideslip));
    touchdown.elevation = static_cast<float>(valueAt(before, kAltitudeMslFt) - valueAt(before, kAltitudeAglFt));
    touchdown.kias = static_cast<float>(valueAt(before, kIndicatedAirspeed));

    const boost::posix_time::ptime windowEnd = touchdown.timestamp.time + kPeakWindow;
    for (std::size_t i = contact; i < samples.size(); ++i) {
        const double g = valueAt(samples[i], kGLoad);
        if (g > touchdown.g_vertical) touchdown.g_vertical = static_cast<float>(g);
        const double fpm = valueAt(samples[i], kVerticalSpeedAglFpm);
        if (fpm < touchdown.fpm_agl) touchdown.fpm_agl = static_cast<float>(fpm);
        if (samples[i].getTimestamp() > windowEnd) break;
    }
    if (gw::isNotComputed(touchdown.g_vertical)) Log(ERROR, "Could not calculate touchdowns g-force");
    if (gw::isNotComputed(touchdown.fpm_agl)) Log(ERROR, "Could not calculate touchdowns fpm");
}
