/*
 * Each frame the simulator calls a static callback, which finds the handler through its refcon and
 * runs update(). update() reads the simulator's datarefs, converts and smooths them, and writes
 * the results into the published table in a fixed order. Position comes first because the vertical
 * speeds read the feet it just published. The runway and approach groups follow what EarthNav
 * detected, and each group is reset when nothing of its kind is detected.
 */
#include "core/CustomDatarefHandler.h"

#include "XPLMProcessing.h"
#include "core/FlightLoopInterval.h"
#include "core/Guard.h"
#include "core/PublishedMaths.h"
#include "navdata/EarthNav.h"

namespace {
using gw::feet;
using gw::knots;
// Below this groundspeed (m/s) the flight-path angles mean nothing.
constexpr float kFlightPathGate = 5.0f;
// Delay before the first callback, in seconds.
constexpr float kFirstFrame = 0.1f;
}  // namespace

CustomDatarefHandler::CustomDatarefHandler() {
    // Registered with this object as refcon; the resets below put every group in its reset state
    // before the first frame.
    XPLMRegisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, kFirstFrame, this);
    reset_LOC();
    reset_GS();
    reset_RWY();
    published.reset(PublishedSource::FlightPath);
}

CustomDatarefHandler::~CustomDatarefHandler() {
    // Same function and refcon as registered, so no frame calls into the handler once it is gone.
    XPLMUnregisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, this);
}

float CustomDatarefHandler::flightLoopCallback(float, float, int, void* refcon) {
    // A throw from update() is handled inside gw::guarded, so the interval below is returned after
    // a failure too.
    gw::guarded(__PRETTY_FUNCTION__, [refcon] { static_cast<CustomDatarefHandler*>(refcon)->update(); });
    return gw::kEveryFrame;
}

void CustomDatarefHandler::update() {
    // Must run before publishVerticalSpeeds(), which reads the altitudes published here.
    publishPosition();
    publishVerticalSpeeds();
    publishFlightPath();
    // The detections are taken from the one EarthNav instance at this frame's call.
    const EarthNav* nav = EarthNav::Instance();
    publishRunway(nav->onRunway);
    publishApproach(nav->onApproach);
}

void CustomDatarefHandler::publishPosition() {
    published.set(Published::AltitudeMslFt, feet(elevation));
    published.set(Published::GroundspeedKn, knots(groundspeed));
    published.set(Published::TrueAirspeedKn, knots(trueAirspeed));
    published.set(Published::AltitudeAglFt, feet(heightAgl));
    published.set(Published::WindSpeedKn, knots(windSpeed));
    // True track derived from the magnetic ground track and the magnetic variation.
    published.set(Published::TrueTrack, gw::trueTrack(groundTrackMag, magneticVariation));
}

void CustomDatarefHandler::publishVerticalSpeeds() {
    // Fed with the feet just published, so the results are feet per minute.
    published.set(Published::VerticalSpeedAglFpm,
                  verticalSpeedAgl.update({runningTime, published.floatValue(Published::AltitudeAglFt)}));
    published.set(Published::VerticalSpeedMslFpm,
                  verticalSpeedMsl.update({runningTime, published.floatValue(Published::AltitudeMslFt)}));
}

void CustomDatarefHandler::publishFlightPath() {
    // Written negated so that a NaN groundspeed also takes the reset path; for example, 4 m/s
    // resets and 6 m/s computes.
    if (!(groundspeed > kFlightPathGate)) {
        // The smoothers get no sample: their windows age out meanwhile.
        published.reset(PublishedSource::FlightPath);
        return;
    }
    const float angleAgl = flightPathAgl.update({runningTime, latitude, longitude, heightAgl});
    published.set(Published::FpaAglDeg, angleAgl);
    const float angleMsl = flightPathMsl.update({runningTime, latitude, longitude, elevation});
    published.set(Published::FpaMslDeg, angleMsl);
    // For example, an MSL path angle of 3° and an AGL angle of 1° give a terrain slope of 2°; with
    // a pitch of 5°, the pitch over the ground is 3°.
    const float terrainSlope = angleMsl - angleAgl;
    published.set(Published::TerrainSlope, terrainSlope);
    published.set(Published::PitchGround, pitch - terrainSlope);
}

void CustomDatarefHandler::publishRunway(const std::optional<OnRunway>& onRunway) {
    if (!onRunway) {
        reset_RWY();
        return;
    }
    // 1 marks a detected runway; reset_RWY() resets it along with the rest of the group.
    published.set(Published::RunwayDetected, 1);
    published.set(Published::RunwayCte, onRunway->centerline);
    published.set(Published::RunwayAtd, onRunway->threshold);
    published.set(Published::AirportIcao, onRunway->airport.icao);
    published.set(Published::RunwayName, onRunway->runway.begin.name);
    published.set(Published::RunwayHdgTrue, onRunway->runway.rwyHDG_t);
    // Splits the wind into components along and across the runway's true heading.
    const gw::RunwayWind wind = gw::runwayWind(windDirection, windSpeed, onRunway->runway.rwyHDG_t);
    published.set(Published::RunwayHeadwindKn, wind.headwindKn);
    published.set(Published::RunwayCrosswindKn, wind.crosswindKn);
}

void CustomDatarefHandler::publishApproach(const std::vector<XPNavAid>& onApproach) {
    // The last localizer and the last glideslope of the list are published.
    bool localizerFound = false;
    bool glideslopeFound = false;
    // Every localizer writes the same rows, so a later one overwrites an earlier one; the flags
    // only decide whether a group is reset after the loop.
    for (const XPNavAid& navaid : onApproach) {
        if (navaid.kind() == NavaidKind::Localizer) {
            publishNavaid(Published::LocalizerFirst, navaid);
            localizerFound = true;
        } else if (navaid.kind() == NavaidKind::Glideslope) {
            publishNavaid(Published::GlideslopeFirst, navaid);
            glideslopeFound = true;
        }
    }
    if (!localizerFound) reset_LOC();
    if (!glideslopeFound) reset_GS();
}

void CustomDatarefHandler::publishNavaid(Published first, const XPNavAid& navaid) {
    // Maps a value to its row within the group that begins at `first`.
    const auto row = [first](NavaidValue value) { return navaidRow(first, value); };
    const bool localizer = first == Published::LocalizerFirst;
    published.set(row(NavaidValue::Type), navaid.type);
    published.set(row(NavaidValue::Lat), navaid.lat);
    published.set(row(NavaidValue::Lon), navaid.lon);
    published.set(row(NavaidValue::Elev), navaid.elev);
    published.set(row(NavaidValue::Freq), navaid.freq);
    published.set(row(NavaidValue::Range), navaid.range);
    published.set(row(NavaidValue::BearingTrue), navaid.bearing_true);
    // One row serves both groups: it holds the localizer's magnetic bearing, or the glideslope's
    // angle.
    published.set(row(NavaidValue::BearingMagOrAngle), localizer ? navaid.bearing_mag : navaid.gs_angle);
    published.set(row(NavaidValue::Ident), navaid.ident);
    published.set(row(NavaidValue::AirportIcao), navaid.icao);
    published.set(row(NavaidValue::Runway), navaid.runway);
    published.set(row(NavaidValue::Name), navaid.name);
    // The aircraft position is read from the simulator here, for the distance below.
    const float lat = latitude;
    const float lon = longitude;
    // Distance in nautical miles between the navaid and the aircraft.
    published.set(row(NavaidValue::Distance), gw::distanceNm({navaid.lat, navaid.lon}, {lat, lon}));
}

// Each reset covers one group of published values.
void CustomDatarefHandler::reset_LOC() { published.reset(PublishedSource::Localizer); }

void CustomDatarefHandler::reset_GS() { published.reset(PublishedSource::Glideslope); }

void CustomDatarefHandler::reset_RWY() { published.reset(PublishedSource::Runway); }
