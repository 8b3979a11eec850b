#include "analysis/FpaCalculator.h"

#include <cmath>
#include <cstddef>

#include "core/Units.h"
#include "navdata/Geodesy.h"

namespace {
// The window's span and size limits: older samples are dropped first.
constexpr float kFpmSpan = 0.3f;
constexpr float kFpaSpan = 0.5f;
constexpr std::size_t kMaxSamples = 200;
// Four samples are needed before a value is computed.
constexpr std::size_t kMinSamples = 4;

// Drops the oldest samples while the newest is more than `span` seconds after
// the oldest (in single precision) or more than kMaxSamples are held. The
// newest sample itself always stays.
template <typename Sample>
void trim(std::vector<Sample>& window, float span) {
    const float newest = window.back().time;
    std::size_t drop = 0;
    while (newest > window[drop].time + span || window.size() - drop > kMaxSamples) ++drop;
    window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(drop));
}
}  // namespace

float FpmCalculator::update(FPM_struct sample) {
    window.push_back(sample);
    if (window.size() < kMinSamples) return fpm;
    trim(window, kFpmSpan);
    const FPM_struct& oldest = window.front();
    const FPM_struct& newest = window.back();
    const float span = newest.time - oldest.time;
    if (!(span > 0.0f)) return fpm;
    const float raw = (newest.altitude - oldest.altitude) / span * 60.0f;
    fpm = (2.0f * fpm + raw) / 3.0f;
    return fpm;
}

float FpaCalculator::update(FPA_struct sample) {
    window.push_back(sample);
    if (window.size() < kMinSamples) {
        angle = 0;
        return 0;
    }
    trim(window, kFpaSpan);
    const FPA_struct& oldest = window.front();
    const FPA_struct& newest = window.back();
    const double span = static_cast<double>(newest.time) - static_cast<double>(oldest.time);
    // The oldest position on the plane around the newest one, on the same
    // side of the antimeridian.
    const PlanePoint offset = wgs84::toCartesian(
        {newest.latitude, newest.longitude},
        {oldest.latitude, nearLongitude(oldest.longitude, newest.longitude)});
    const double distance = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
    if (span > 0 && distance > 0) {
        const double raw = std::atan((newest.altitude - oldest.altitude) / distance) * gw::kRadToDeg;
        angle = static_cast<float>((2.0f * angle + raw) / 3.0);
        return angle;
    }
    angle = 0;
    return 0;
}
