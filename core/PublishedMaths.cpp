/*
 * Turns the simulator's metric and magnetic inputs into the published units: feet, knots, true
 * track, runway wind components and a distance in nautical miles.
 */
#include "core/PublishedMaths.h"

#include <cmath>

#include "core/Units.h"

namespace gw {

float feet(float metres) { return static_cast<float>(metres * kFeetPerMetre); }

float knots(float metresPerSecond) { return static_cast<float>(metresPerSecond * kKnotsPerMetrePerSecond); }

float trueTrack(float groundTrackMagnetic, float magneticVariation) {
    const float difference = groundTrackMagnetic - magneticVariation;
    // For example, 370 less 5 gives 5, and 0 less 365 gives -5, since std::fmod keeps the
    // dividend's sign.
    return static_cast<float>(std::fmod(static_cast<double>(difference), 360.0));
}

RunwayWind runwayWind(float windFromTrue, float windSpeed, float runwayHeadingTrue) {
    double relative = static_cast<double>(windFromTrue) - static_cast<double>(runwayHeadingTrue);
    // Wind from 350 on runway 10 gives 340, which folds to -20: a headwind of cos(-20°) times the
    // speed, and a negative crosswind, from the left.
    if (relative > 180)
        relative -= 360;
    else if (relative < -180)
        relative += 360;
    // Truncation goes toward zero: -20.7 becomes -20, and 20.7 becomes 20.
    const double radians = std::trunc(relative) * kPi / 180;
    const double speed = static_cast<double>(windSpeed) * kKnotsPerMetrePerSecond;
    return {static_cast<float>(speed * std::cos(radians)), static_cast<float>(speed * std::sin(radians))};
}

float distanceNm(const Position& from, const Position& to) {
    return static_cast<float>(W_DIST(from, to) / kKmPerNauticalMile);
}

}  // namespace gw
