#include "core/CustomDatarefHandler.h"

#include <cmath>

#include "XPLMProcessing.h"
#include "core/Guard.h"
#include "navdata/EarthNav.h"
#include "navdata/Geodesy.h"

namespace {
constexpr double kFeetPerMetre = 3.28084;
constexpr double kKnotsPerMetrePerSecond = 1.94384;
constexpr double kKmPerNauticalMile = 1.852;
constexpr double kPi = 3.141592653589793;
// Below this groundspeed (m/s) the flight-path angles mean nothing.
constexpr float kFlightPathGate = 5.0f;
constexpr float kFirstFrame = 0.1f;

float feet(float metres) { return static_cast<float>(metres * kFeetPerMetre); }
float knots(float metresPerSecond) { return static_cast<float>(metresPerSecond * kKnotsPerMetrePerSecond); }
}  // namespace

CustomDatarefHandler::CustomDatarefHandler() {
    XPLMRegisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, kFirstFrame, this);
    reset_LOC();
    reset_GS();
    reset_RWY();
    fpaAglDeg.value = 0;
    fpaMslDeg.value = 0;
    terrainSlope.value = 0;
    pitchGround.value = 0;
}

CustomDatarefHandler::~CustomDatarefHandler() {
    XPLMUnregisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, this);
}

float CustomDatarefHandler::flightLoopCallback(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [refcon] { static_cast<CustomDatarefHandler*>(refcon)->update(); });
    return -1.0f;
}

void CustomDatarefHandler::update() {
    publishPosition();
    publishVerticalSpeeds();
    publishFlightPath();
    const EarthNav* nav = EarthNav::Instance();
    publishRunway(nav->onRunway);
    publishApproach(nav->onApproach);
}

void CustomDatarefHandler::publishPosition() {
    altitudeMslFt.value = feet(elevation);
    groundspeedKn.value = knots(groundspeed);
    trueAirspeedKn.value = knots(trueAirspeed);
    altitudeAglFt.value = feet(heightAgl);
    windSpeedKn.value = knots(windSpeed);
    // Kept within (-360, 360) with the difference's sign: a track of 5 with a
    // variation of 10 is -5, not 355.
    const float difference = groundTrackMag - magneticVariation;
    trueTrack.value = static_cast<float>(std::fmod(static_cast<double>(difference), 360.0));
}

void CustomDatarefHandler::publishVerticalSpeeds() {
    // Fed with the feet just published, so the results are feet per minute.
    verticalSpeedAglFpm.value = verticalSpeedAgl.update({runningTime, altitudeAglFt.value});
    verticalSpeedMslFpm.value = verticalSpeedMsl.update({runningTime, altitudeMslFt.value});
}

void CustomDatarefHandler::publishFlightPath() {
    if (groundspeed > kFlightPathGate) {
        fpaAglDeg.value = flightPathAgl.update({runningTime, latitude, longitude, heightAgl});
        fpaMslDeg.value = flightPathMsl.update({runningTime, latitude, longitude, elevation});
        terrainSlope.value = fpaMslDeg.value - fpaAglDeg.value;
        pitchGround.value = pitch - terrainSlope.value;
    } else {
        // The smoothers get no sample: their windows age out meanwhile.
        fpaAglDeg.value = 0;
        fpaMslDeg.value = 0;
        terrainSlope.value = 0;
        pitchGround.value = 0;
    }
}

void CustomDatarefHandler::publishRunway(const std::optional<OnRunway>& onRunway) {
    if (!onRunway) {
        reset_RWY();
        return;
    }
    runwayDetected.value = 1;
    runwayCte.value = onRunway->centerline;
    runwayAtd.value = onRunway->threshold;
    airportIcao.value = onRunway->airport.icao;
    runwayName.value = onRunway->runway.begin.name;
    runwayHdgTrue.value = onRunway->runway.rwyHDG_t;

    // Wind direction relative to the runway, whole degrees: positive head
    // wind from ahead, positive cross wind from the right.
    double relative = static_cast<double>(windDirection) - static_cast<double>(runwayHdgTrue.value);
    if (relative > 180)
        relative -= 360;
    else if (relative < -180)
        relative += 360;
    const double radians = std::trunc(relative) * kPi / 180;
    const double wind = windSpeed;
    headwindKn.value = static_cast<float>(wind * kKnotsPerMetrePerSecond * std::cos(radians));
    crosswindKn.value = static_cast<float>(wind * kKnotsPerMetrePerSecond * std::sin(radians));
}

void CustomDatarefHandler::publishApproach(const std::vector<XPNavAid>& onApproach) {
    // The last localizer and the last glideslope of the list are published.
    bool localizer = false;
    bool glideslope = false;
    for (const XPNavAid& navaid : onApproach) {
        if (navaid.type == 4 || navaid.type == 5) {
            locType.value = navaid.type;
            locLat.value = navaid.lat;
            locLon.value = navaid.lon;
            locElev.value = navaid.elev;
            locFreq.value = navaid.freq;
            locRange.value = navaid.range;
            locBearingTrue.value = navaid.bearing_true;
            locBearingMag.value = navaid.bearing_mag;
            locIdent.value = navaid.ident;
            locAirportIcao.value = navaid.icao;
            locRunway.value = navaid.runway;
            locName.value = navaid.name;
            locDistance.value = distanceNm(navaid);
            localizer = true;
        } else if (navaid.type == 6) {
            gsType.value = 6;
            gsLat.value = navaid.lat;
            gsLon.value = navaid.lon;
            gsElev.value = navaid.elev;
            gsFreq.value = navaid.freq;
            gsRange.value = navaid.range;
            gsBearingTrue.value = navaid.bearing_true;
            gsAngle.value = navaid.gs_angle;
            gsIdent.value = navaid.ident;
            gsAirportIcao.value = navaid.icao;
            gsRunway.value = navaid.runway;
            gsName.value = navaid.name;
            gsDistance.value = distanceNm(navaid);
            glideslope = true;
        }
    }
    if (!localizer) reset_LOC();
    if (!glideslope) reset_GS();
}

float CustomDatarefHandler::distanceNm(const XPNavAid& navaid) const {
    const float lat = latitude;
    const float lon = longitude;
    return static_cast<float>(W_DIST({navaid.lat, navaid.lon}, {lat, lon}) / kKmPerNauticalMile);
}

void CustomDatarefHandler::reset_LOC() {
    locType.value = 0;
    locLat.value = 0;
    locLon.value = 0;
    locElev.value = 0;
    locFreq.value = 0;
    locRange.value = 0;
    locBearingTrue.value = 0;
    locBearingMag.value = 0;
    locIdent.value.clear();
    locAirportIcao.value.clear();
    locRunway.value.clear();
    locName.value.clear();
    locDistance.value = 0;
}

void CustomDatarefHandler::reset_GS() {
    gsType.value = 0;
    gsLat.value = 0;
    gsLon.value = 0;
    gsElev.value = 0;
    gsFreq.value = 0;
    gsRange.value = 0;
    gsBearingTrue.value = 0;
    gsAngle.value = 0;
    gsIdent.value.clear();
    gsAirportIcao.value.clear();
    gsRunway.value.clear();
    gsName.value.clear();
    gsDistance.value = 0;
}

void CustomDatarefHandler::reset_RWY() {
    airportIcao.value.clear();
    runwayDetected.value = 0;
    runwayHdgTrue.value = 0;
    runwayCte.value = 0;
    runwayAtd.value = 0;
    runwayName.value.clear();
    headwindKn.value = 0;
    crosswindKn.value = 0;
}
