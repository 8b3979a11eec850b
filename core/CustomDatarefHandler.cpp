#include "core/CustomDatarefHandler.h"

#include "XPLMProcessing.h"
#include "core/Guard.h"
#include "core/PublishedMaths.h"
#include "navdata/EarthNav.h"

namespace {
using gw::feet;
using gw::knots;
// Below this groundspeed (m/s) the flight-path angles mean nothing.
constexpr float kFlightPathGate = 5.0f;
constexpr float kFirstFrame = 0.1f;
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
    trueTrack.value = gw::trueTrack(groundTrackMag, magneticVariation);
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
    const gw::RunwayWind wind = gw::runwayWind(windDirection, windSpeed, runwayHdgTrue.value);
    headwindKn.value = wind.headwindKn;
    crosswindKn.value = wind.crosswindKn;
}

void CustomDatarefHandler::publishApproach(const std::vector<XPNavAid>& onApproach) {
    // The last localizer and the last glideslope of the list are published.
    bool localizerFound = false;
    bool glideslopeFound = false;
    for (const XPNavAid& navaid : onApproach) {
        if (navaid.kind() == NavaidKind::Localizer) {
            localizer.publish(navaid, distanceNm(navaid));
            localizerFound = true;
        } else if (navaid.kind() == NavaidKind::Glideslope) {
            glideslope.publish(navaid, distanceNm(navaid));
            glideslopeFound = true;
        }
    }
    if (!localizerFound) reset_LOC();
    if (!glideslopeFound) reset_GS();
}

float CustomDatarefHandler::distanceNm(const XPNavAid& navaid) const {
    const float lat = latitude;
    const float lon = longitude;
    return gw::distanceNm({navaid.lat, navaid.lon}, {lat, lon});
}

void CustomDatarefHandler::reset_LOC() { localizer.reset(); }

void CustomDatarefHandler::reset_GS() { glideslope.reset(); }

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
