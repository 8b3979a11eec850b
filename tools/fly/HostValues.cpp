// The dataref names on both sides of the flight.
#include "tools/fly/HostValues.h"

#include <cmath>
#include <vector>

namespace fly {
namespace {

// Simulator datarefs the flight model sets that the host does not define
// itself: the gear's normal force and the NAV1 course selector.
const char* const kGearForce = "sim/flightmodel/forces/fnrml_gear";
const char* const kNav1Course = "sim/cockpit/radios/nav1_obs_degm";
// The plug-in's smoothed vertical speed above the ground, and the time after
// a contact over which its report takes the steepest one.
const char* const kPublishedVerticalSpeed = "kelvo/glideward/position/vertical_speed_agl_fpm";
constexpr double kSinkRateWindowS = 1.5;

std::string textOf(simhost::Host& host, const char* name) {
    return host.hasDataRef(name) ? host.getText(name) : std::string();
}

double valueOf(simhost::Host& host, const char* name) { return host.hasDataRef(name) ? host.get(name) : 0.0; }

// The runway published in this frame in the air, filed before or after the
// flight's lowest point so far; a new lowest point makes everything seen
// until then the approach's.
void noteAirborneRunway(simhost::Host& host, const scenario::State& s, Detected& d) {
    using scenario::kFeetPerMetre;
    const double agl = s.aglM * kFeetPerMetre;
    Sighting now;
    now.airport = textOf(host, "kelvo/glideward/live/airport/icao");
    if (now.seen()) {
        now.runway = textOf(host, "kelvo/glideward/live/runway/name");
        now.aglFt = agl;
        now.verticalSpeedFpm = s.verticalSpeedMps * kFeetPerMetre * 60;
    }
    if (d.lowestAglFt < 0 || agl < d.lowestAglFt) {
        d.lowestAglFt = agl;
        if (d.afterLowest.lowerThan(d.onApproach)) d.onApproach = d.afterLowest;
        d.afterLowest = Sighting();
        if (now.seen()) d.onApproach = now;
    } else if (now.lowerThan(d.afterLowest)) {
        d.afterLowest = now;
    }
}

}  // namespace

void defineExtraDataRefs(simhost::Host& host) {
    if (!host.hasDataRef(kGearForce)) host.defineDataRef(kGearForce, xplmType_Float);
    if (!host.hasDataRef(kNav1Course)) host.defineDataRef(kNav1Course, xplmType_Float, true);
}

void applyState(simhost::Host& host, const scenario::State& s) {
    using scenario::kFeetPerMetre;
    host.set("sim/flightmodel/position/latitude", s.position.lat);
    host.set("sim/flightmodel/position/longitude", s.position.lon);
    host.set("sim/flightmodel/position/elevation", s.altitudeMslM);
    host.set("sim/flightmodel/position/y_agl", s.aglM);
    host.set("sim/flightmodel/position/groundspeed", s.groundspeedMps);
    host.set("sim/flightmodel/position/true_airspeed", s.trueAirspeedMps);
    host.set("sim/flightmodel/position/indicated_airspeed", s.indicatedKn);
    host.set("sim/flightmodel/position/vh_ind_fpm", s.verticalSpeedMps * kFeetPerMetre * 60);
    host.set("sim/flightmodel/position/true_psi", s.headingTrue);
    host.set("sim/flightmodel/position/true_theta", s.pitchDeg);
    host.set("sim/flightmodel/position/phi", s.bankDeg);
    host.set("sim/flightmodel/position/beta", s.sideslipDeg);
    host.set("sim/flightmodel/position/magnetic_variation", s.magneticVariation);
    host.set("sim/cockpit2/gauges/indicators/ground_track_mag_pilot",
             scenario::wrapDegrees(s.trackTrue + s.magneticVariation));
    // The simulator serves this one in metres per second despite its name, and
    // the plug-in reads it so.
    host.set("sim/weather/wind_speed_kt", s.windSpeedMps);
    host.set("sim/weather/wind_direction_degt", s.windFromTrue);
    host.set("sim/flightmodel/failures/onground_any", s.onGround ? 1 : 0);
    host.set("sim/flightmodel2/misc/gforce_normal", s.gLoad);
    host.set(kGearForce, s.gearForceN);
    host.set("sim/cockpit/radios/nav1_freq_hz", s.nav1Freq);
    host.set(kNav1Course, s.nav1CourseMag);
    host.set("sim/cockpit/radios/nav1_hdef_dot", s.hdefDots);
    host.set("sim/cockpit/radios/nav1_vdef_dot", s.vdefDots);
    host.set("sim/flightmodel/engine/ENGN_running", std::vector<int>{s.enginesRunning ? 1 : 0, s.enginesRunning ? 1 : 0});
}

scenario::State held(const scenario::State& s) {
    scenario::State still = s;
    still.verticalSpeedMps = 0;
    still.groundspeedMps = 0;
    still.gLoad = 1;
    return still;
}

void noteDetection(simhost::Host& host, const scenario::State& s, double halfWidth, Detected& d) {
    d.published = d.published || host.hasDataRef("kelvo/glideward/live/runway/detected");
    if (s.onGround && std::fabs(s.centerlineM) < halfWidth && s.thresholdM > 0) {
        const std::string airport = textOf(host, "kelvo/glideward/live/airport/icao");
        if (!airport.empty()) {
            d.airport = airport;
            d.runway = textOf(host, "kelvo/glideward/live/runway/name");
        }
    }
    if (!s.onGround) noteAirborneRunway(host, s, d);
    if (s.onGround && d.firstContactS < 0) d.firstContactS = s.time;
    if (d.firstContactS >= 0 && !d.sinkRateTaken) {
        if (host.hasDataRef(kPublishedVerticalSpeed)) {
            const double fpm = host.get(kPublishedVerticalSpeed);
            if (!d.sinkRateFpm || fpm < *d.sinkRateFpm) d.sinkRateFpm = fpm;
        }
        d.sinkRateTaken = s.time > d.firstContactS + kSinkRateWindowS;
    }
    const bool onFinal = s.segment == scenario::Segment::Approach || s.segment == scenario::Segment::Flare;
    if (onFinal) {
        const std::string ident = textOf(host, "kelvo/glideward/live/app/loc/ident");
        if (!ident.empty()) {
            d.locIdent = ident;
            d.locFreq = static_cast<int>(valueOf(host, "kelvo/glideward/live/app/loc/freq"));
            d.locRunway = textOf(host, "kelvo/glideward/live/app/loc/runway");
            d.gsAngle = static_cast<float>(valueOf(host, "kelvo/glideward/live/app/gs/angle"));
        }
    }
}

}  // namespace fly
