// The arithmetic behind the published datarefs, as functions of the values the
// simulator gives: unit conversions, the true track, the wind along a runway
// and the distance to a navaid. Products are taken in double precision and
// handed out in the datarefs' single precision.
#pragma once
#include "navdata/Geodesy.h"

namespace gw {

float feet(float metres);
float knots(float metresPerSecond);

// The magnetic ground track less the magnetic variation, kept within
// (-360, 360) with the difference's sign: a track of 5 with a variation of 10
// is -5, not 355.
float trueTrack(float groundTrackMagnetic, float magneticVariation);

struct RunwayWind {
    float headwindKn = 0;   // positive for wind from ahead
    float crosswindKn = 0;  // positive for wind from the right
};

// The wind's components along and across a runway direction. The relative
// direction is folded once into [-180, 180] and truncated to whole degrees;
// the wind speed is converted like the other speeds (x 1.94384).
RunwayWind runwayWind(float windFromTrue, float windSpeed, float runwayHeadingTrue);

// Great-circle distance between two positions in nautical miles.
float distanceNm(const Position& from, const Position& to);

}  // namespace gw
