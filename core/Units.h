// The conversion factors between the simulator's units (metres, metres per
// second, radians) and the ones pilots read (feet, knots, nautical miles,
// degrees), shared by the plug-in and its tools.
#pragma once

namespace gw {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kFeetPerMetre = 3.28084;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kKnotsPerMetrePerSecond = 1.94384;
constexpr double kMetresPerSecondPerKnot = 0.514444;
constexpr double kKmPerNauticalMile = 1.852;
constexpr double kMetresPerNauticalMile = 1852.0;

}  // namespace gw
