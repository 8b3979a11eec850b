// What the analysis steps read from a tape's recorded samples: the datarefs
// they use, a value at one sample, a series over many and the time stamps.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "analysis/TapeScans.h"
#include "core/AllDref.h"

namespace gw::recorded {

constexpr const char* kOnGround = "sim/flightmodel/failures/onground_any";
constexpr const char* kAltitudeMslFt = "kelvo/glideward/position/altitude_msl_ft";
constexpr const char* kAltitudeAglFt = "kelvo/glideward/position/altitude_agl_ft";
constexpr const char* kGroundspeedKn = "kelvo/glideward/position/groundspeed_kn";
constexpr const char* kVerticalSpeedFpm = "sim/flightmodel/position/vh_ind_fpm";
constexpr const char* kVerticalSpeedAglFpm = "kelvo/glideward/position/vertical_speed_agl_fpm";
constexpr const char* kIndicatedAirspeed = "sim/flightmodel/position/indicated_airspeed";
constexpr const char* kLocalizerDots = "sim/cockpit/radios/nav1_hdef_dot";
constexpr const char* kGlideslopeDots = "sim/cockpit/radios/nav1_vdef_dot";
constexpr const char* kBank = "sim/flightmodel/position/phi";
constexpr const char* kSideslip = "sim/flightmodel/position/beta";
constexpr const char* kWindDirection = "sim/weather/wind_direction_degt";
constexpr const char* kWindSpeedKn = "kelvo/glideward/wx/wind_speed_kn";
// "postion" is how the published dataref spells it.
constexpr const char* kPitchToGround = "kelvo/glideward/postion/pitch_ground";
constexpr const char* kGLoad = "sim/flightmodel2/misc/gforce_normal";

// The first value of a dataref in one sample; with resolveAlias, of the
// aircraft profile's replacement for it where the sample holds that. Throws
// when the sample lacks the dataref.
double valueAt(AllDref& sample, const std::string& name, bool resolveAlias = false);

// The values of samples first..last (alias resolution off), at their indexes
// in a list as long as the tape; the other entries are 0. Throws
// std::out_of_range when last lies beyond the samples.
std::vector<double> series(std::vector<AllDref>& samples, const std::string& name, std::size_t first,
                           std::size_t last);

// Every sample's time stamp, in order.
SampleTimes timesOf(const std::vector<AllDref>& samples);

}  // namespace gw::recorded
